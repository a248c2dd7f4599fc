#pragma once
// The progress window of a run that two copies of the program must not do at once (a month's invoices
// or notices, the collection documents) while the run waits for another copy's: for as long as this
// lives, such a wait shows in the window, naming the other copy's work as the refusal after the wait
// would ("正在等待另一个程序生成 2003年05月的发票（操作员 张三）……"), and the screen is repainted
// meanwhile; once the wait is over the window shows what it showed before.
#include "platform/files/files.h"

class frmMsgBox;

class OtherCopyWait {
public:
    explicit OtherCopyWait(frmMsgBox* progress);
    ~OtherCopyWait();
    OtherCopyWait(const OtherCopyWait&) = delete;
    OtherCopyWait& operator=(const OtherCopyWait&) = delete;

private:
    files::WorkWaitNotice before_;
};
