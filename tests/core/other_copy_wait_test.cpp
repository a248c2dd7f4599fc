// The progress window of a run that waits for another copy's work: it names that work while the wait
// lasts, the screen repainted meanwhile, then shows again what it showed before.
#include "platform/files/files.h"
#include "qelv/core/frmMsgBox.h"
#include "qelv/core/other_copy_wait.h"
#include "tests/fixtures/other_copy.h"
#include "tests/fixtures/program_folder.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

class OtherCopyWaitTest : public fixtures::ProgramFolderTest { };

TEST_F(OtherCopyWaitTest, TheProgressWindowNamesTheWorkWaitedForThenShowsWhatItShowedBefore)
{
    struct Case {
        const char* what;
        QString description; // as the other copy wrote it in its work lock
        QString waiting;
    };
    const Case cases[] = {
        {"described", QStringLiteral("生成 2003年05月的发票（操作员 张三）"),
         QStringLiteral("正在等待另一个程序生成 2003年05月的发票（操作员 张三）……")},
        {"not described", QString(), QStringLiteral("正在等待另一个程序完成同样的工作……")},
    };
    const QString file = folder->data(dataFiles::monthInvoices(QDate(2003, 5, 1)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmMsgBox progress;
        progress.showText(QStringLiteral("正在生成发票..."));
        fixtures::OtherCopyAtWork other(file, c.description, c.waiting);
        {
            const OtherCopyWait shown(&progress);
            EXPECT_NO_THROW(
                { const files::WorkLock mine(file, QStringLiteral("生成 2003年05月的发票（操作员 李四）")); });
            EXPECT_EQ(progress.text1->text(), QStringLiteral("正在生成发票...")) << "once the wait is over";
        }
        EXPECT_EQ(other.shown(), QStringList{c.waiting});
        EXPECT_TRUE(other.letGo());
        EXPECT_FALSE(files::setWorkWaitNotice({}).waiting) << "no notice left behind";
    }
}

} // namespace
