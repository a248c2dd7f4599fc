/*
 * Drives Module1::Main from its first step through the login window, whose buttons are clicked by
 * whenShown callbacks as soon as it appears. A cancelled login makes Main return false, before any
 * data file is compacted or the splash is shown. A completed login makes it return true, with the
 * splash and main window up and the session set from the typed dates.
 */
#include "platform/ui/dialogs.h"
#include "qelv/core/Module1.h"
#include "qelv/frame/frmLogin.h"
#include "qelv/frame/frmMain.h"
#include "qelv/startup.h"
#include "tests/fixtures/modal.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

class StartupTest : public fixtures::ProgramFolderTest { };

TEST_F(StartupTest, CancelEndsTheProgramBeforeAnyCompaction)
{
    fixtures::makeFileWithFreePages(folder->data(QStringLiteral("qelvdw.mdb")));
    // The callback answers the modal login that Main opens, which lets Main return.
    fixtures::whenShown<frmLogin>(QStringLiteral("frmLogin"), [](frmLogin* login) { login->cmdCancel->click(); });
    EXPECT_FALSE(Module1::Main());
    EXPECT_GT(fixtures::freePages(folder->data(QStringLiteral("qelvdw.mdb"))), 0);
    EXPECT_EQ(fixtures::visibleWindow(QStringLiteral("frmSplash")), nullptr);
    EXPECT_EQ(Module1::gMainForm, nullptr);
}

// A commit over several files killed after SQLite made its super-journal and before any journal named it
// leaves the super-journal for good; the program removes it when it starts, before anything is opened.
TEST_F(StartupTest, AStaleSuperJournalIsRemovedBeforeTheLogin)
{
    // Written in the form SQLite uses: the file lists the journal name, ended by a zero byte.
    const QString stale = folder->data(QStringLiteral("qelvdw.mdb-mj1A2B3C9D4"));
    {
        QFile f(stale);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QFile::encodeName(folder->data(QStringLiteral("qelvdw.mdb-journal"))) + '\0');
    }
    fixtures::whenShown<frmLogin>(QStringLiteral("frmLogin"), [&](frmLogin* login) {
        // Checked inside the login callback, so the removal must already have happened when the
        // login window appears.
        EXPECT_FALSE(QFile::exists(stale));
        login->cmdCancel->click();
    });
    EXPECT_FALSE(Module1::Main());
    EXPECT_FALSE(QFile::exists(stale));
}

TEST_F(StartupTest, ALoginShowsSplashThenMainWindowWithTheTypedMonth)
{
    fixtures::makeFileWithFreePages(folder->data(QStringLiteral("qelvdw.mdb")));
    fixtures::whenShown<frmLogin>(QStringLiteral("frmLogin"), [](frmLogin* login) {
        login->txtUserName->setText(QStringLiteral("admin"));
        login->txtPassword->setText(QStringLiteral("admin"));
        // Text1 takes the invoice date and Text2 the work month as year-month, which the session
        // stores as the month's first day.
        login->Text1->setText(QStringLiteral("2003-06-02"));
        login->Text2->setText(QStringLiteral("2003-5"));
        login->cmdOK->click();
    });
    ASSERT_TRUE(Module1::Main());
    EXPECT_EQ(Module1::session().workMonth, QDate(2003, 5, 1));
    EXPECT_EQ(Module1::session().invoiceDate, QDate(2003, 6, 2));
    EXPECT_EQ(fixtures::freePages(folder->data(QStringLiteral("qelvdw.mdb"))), 0);
    ASSERT_NE(Module1::gMainForm, nullptr);
    EXPECT_TRUE(Module1::gMainForm->isVisible());
    QWidget* splash = fixtures::visibleWindow(QStringLiteral("frmSplash"));
    EXPECT_NE(splash, nullptr);
    // With no payee row shipped, the start-up value stays, and exactly one message asks for the
    // payee to be filled in.
    EXPECT_EQ(Module1::session().payee.bank, QStringLiteral("农行")) << "no payee row shipped: start-up value stays";
    EXPECT_EQ(ui::testing::shownTexts(), QStringList(QStringLiteral("委托收款单位内容不存在！请填写。")));
    // Both windows delete themselves on closing; the splash would at its first tick.
    if (splash)
        splash->close();
    Module1::gMainForm->close();
    Module1::gMainForm = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
