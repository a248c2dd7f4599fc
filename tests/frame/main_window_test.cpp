/*
 * Drives the main window in-process: each test builds a fresh frmMain through load(), with the
 * session fixed to user admin, work month May 2003 and invoice date 20 May 2003, so panels and
 * captions read predictably. The windows that commands open come from windows::registerWindow,
 * either a stub the test registers or qelv::registerAllWindows, and a command whose window is not
 * registered is expected to be disabled. Placement is kept in settings as pixel values times 15,
 * and late-fee terms are read from the znj table of qelvSetUp.mdb into the session during
 * Form_Load. Messages are checked through ui::testing::shown().
 */
#include "platform/settings/settings.h"
#include "platform/ui/dialogs.h"
#include "qelv/core/Module1.h"
#include "qelv/core/window_registry.h"
#include "qelv/frame/frmLogin.h"
#include "qelv/frame/frmMain.h"
#include "qelv/windows_all.h"
#include "tests/fixtures/modal.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"
#include <QCloseEvent>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Flattens a menu into one entry per action, objectName=text, with a separator as "-", so a menu's
// order, names and captions compare as a single list.
QStringList menuLine(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + QLatin1Char('=') + a->text());
    return out;
}

} // namespace

// Each test starts from a prepared program folder and the startup defaults, then fixes the session
// so the status panels show known values.
class MainWindowTest : public fixtures::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // Called before changeSession so that the fixed user and dates are the last values written
        // to the session.
        Module1::setStartupDefaults();
        Module1::changeSession([&](Session& s) {
            s.userName = QStringLiteral("admin");
            s.workMonth = QDate(2003, 5, 1);
            s.invoiceDate = QDate(2003, 5, 20);
        });
    }
    // Builds the window and runs Form_Load directly without showing it; tests that need visibility
    // or real geometry call show() themselves.
    std::unique_ptr<frmMain> load()
    {
        auto w = std::make_unique<frmMain>();
        // Turned off so close() never schedules deletion of an object the unique_ptr still owns;
        // tests read the window after closing it and flush DeferredDelete events.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Form_Load();
        return w;
    }
};

TEST_F(MainWindowTest, MenusInOrderWithTheirCaptions)
{
    auto w = load();
    QStringList tops;
    for (QAction* a : w->menuBar()->actions())
        tops << a->text();
    EXPECT_EQ(tops, QStringList({"文件(&F)", "业务操作(&C)", "系统管理(&S)", "报表(R)", "帮助(&H)"}));
    EXPECT_EQ(menuLine(w->findChild<QMenu*>("mnuY")),
              QStringList({"mnuPWSJLR=排污数据录入(&L)", "-", "mnuCSSFTZ=测算与收费通知", "-", "mnuFPSC=发票(&S)",
                           "mnuWTSC=委托(&W)", "-", "mnuDZ=到账(&D)", "mnupldz=批量到账"}));
    // Only the size of this menu, 21 entries with separators counted, and its two ends are pinned.
    EXPECT_EQ(menuLine(w->findChild<QMenu*>("mnu_XingTong")).size(), 21);
    EXPECT_EQ(menuLine(w->findChild<QMenu*>("mnu_XingTong")).first(), QStringLiteral("mnuHangYe=行业管理(&H)"));
    EXPECT_EQ(menuLine(w->findChild<QMenu*>("mnu_XingTong")).last(), QStringLiteral("mnufpzf=发票作废(&E)"));
    EXPECT_EQ(menuLine(w->findChild<QMenu*>("mnur")), QStringList({"mnuYDZBB=月到账报表", "mnuTJ=统计(&T)"}));
    EXPECT_EQ(menuLine(w->findChild<QMenu*>("mnuHelp")),
              QStringList({"mnuHelpContents=目录(&C)", "-", "mnuHelpAbout=关于(&A) "}));
    EXPECT_TRUE(w->findChild<QAction*>("mnuFileExit")->isEnabled());
}

TEST_F(MainWindowTest, CommandsOfWindowsNotRegisteredAreDisabledAndRegisteredOnesOpen)
{
    // Shared counter captured by the factory; it counts how many times the window is built.
    auto probe = std::make_shared<int>(0);
    // Registered before load(), because the enabled state of each command is expected to reflect
    // what is registered when the window loads.
    windows::registerWindow(QStringLiteral("frmYDZQKBB"), [probe](QWidget* owner) {
        ++*probe;
        auto* d = new QDialog(owner);
        d->setObjectName(QStringLiteral("frmYDZQKBB"));
        return d;
    });
    auto w = load();
    // Neither of these commands has its window registered in this test, so both are expected to
    // stay disabled.
    EXPECT_FALSE(w->findChild<QAction*>("mnuFPSC")->isEnabled());
    EXPECT_FALSE(w->findChild<QAction*>("kp")->isEnabled());
    QAction* report = w->findChild<QAction*>("mnuYDZBB");
    ASSERT_TRUE(report->isEnabled());
    report->trigger();
    report->trigger();
    EXPECT_EQ(*probe, 2) << "a new instance each time";
    const auto opened = w->findChildren<QDialog*>("frmYDZQKBB");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0]->isVisible()) << "modeless, owned by the main window";
    w->close();
    // Closing the main window is expected to close the dialogs it owns; flushing DeferredDelete
    // lets their deletion finish before the children are counted again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->findChildren<QDialog*>("frmYDZQKBB").isEmpty()) << "closing the main window unloads the others";
}

TEST_F(MainWindowTest, AWindowRefusingToCloseKeepsTheMainWindowOpen)
{
    // A window whose close is refused while it waits, as the printing windows' are.
    class Busy : public QDialog {
    public:
        using QDialog::QDialog;
        bool busy = true;

    protected:
        // Ignoring the event makes QWidget::close() on this dialog return false, and the main
        // window is expected to pass that refusal on.
        void closeEvent(QCloseEvent* e) override { busy ? e->ignore() : e->accept(); }
    };
    windows::registerWindow(QStringLiteral("frmYDZQKBB"), [](QWidget* owner) {
        auto* d = new Busy(owner);
        d->setObjectName(QStringLiteral("frmYDZQKBB"));
        return d;
    });
    auto w = load();
    // Shown first, so the later isVisible checks tell whether close() actually hid it.
    w->show();
    w->findChild<QAction*>("mnuYDZBB")->trigger();
    // The factory registered above builds only Busy, so the dialog found is one.
    auto* busy = static_cast<Busy*>(w->findChild<QDialog*>("frmYDZQKBB"));
    ASSERT_NE(busy, nullptr);
    EXPECT_FALSE(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(w->findChild<QDialog*>("frmYDZQKBB"), busy) << "the waiting window is not destroyed";
    // Once the dialog accepts its close event, the same close on the main window succeeds.
    busy->busy = false;
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(MainWindowTest, ToolbarButtonsKeysCaptionsAndTooltips)
{
    auto w = load();
    QStringList buttons;
    for (QAction* a : w->Toolbar1->actions())
        buttons << (a->isSeparator()
                        ? QStringLiteral("|")
                        : a->objectName() + QLatin1Char(':') + a->text() + QLatin1Char(':') + a->toolTip());
    EXPECT_EQ(buttons,
              QStringList({"pwsj:排污数据:输入排污数据", "|", "cstz:测算通知:测算与通知", "|", "kp:开  票:开票",
                           "wtdj:委托单据:开委托单据", "|", "DaoZhang:到  账:到账登记", "PLDZ:批量到账:批量到账登记",
                           "|", "nzbb:年  报:年终报表"}));
    w->Toolbar1_ButtonClick(QStringLiteral("separator")); // does nothing
}

TEST_F(MainWindowTest, StatusPanelsAndCaption)
{
    // Saved before load so Form_Load reads the organisation name into both the caption and the
    // session.
    settings::save(QStringLiteral("DanWeiMingCheng"), QStringLiteral("某县环境保护局"));
    auto w = load();
    ASSERT_EQ(w->panels.size(), 5);
    EXPECT_EQ(w->panels[0]->text(), QStringLiteral("状态"));
    EXPECT_EQ(w->panels[1]->text(), QStringLiteral("用户:admin"));
    EXPECT_EQ(w->panels[2]->text(), QStringLiteral("开票日期:2003-05-20"));
    EXPECT_EQ(w->panels[3]->text(), QStringLiteral("操作月份:2003-05"));
    // The fifth panel's content is not pinned, only that it is filled.
    EXPECT_FALSE(w->panels[4]->text().isEmpty());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tevrano   某县环境保护局"));
    EXPECT_EQ(Module1::session().orgName, QStringLiteral("某县环境保护局"));
}

TEST_F(MainWindowTest, PlacementDefaultsAndSaving)
{
    {
        auto w = load();
        // With no saved placement the defaults apply; 1000/15 ≈ 66.7 shows as 67, and 6500/15 ≈
        // 433.3 shows as 433.
        EXPECT_EQ(w->pos(), QPoint(67, 67));
        EXPECT_EQ(w->height(), 433);
        EXPECT_GE(w->width(), 433) << "widened for its toolbar, if at all";
        w->close();
        // An untouched placement is written back as the stored defaults 1000 and 6500, not
        // recomputed from the rounded pixels (67*15 would give 1005).
        EXPECT_EQ(settings::get(QStringLiteral("MainLeft"), QString()), QStringLiteral("1000"));
        EXPECT_EQ(settings::get(QStringLiteral("MainHeight"), QString()), QStringLiteral("6500"));
    }
    {
        auto w = load();
        w->move(200, 100);
        w->resize(600, 400);
        w->close();
        // Settings hold pixels times 15: 200→3000, 100→1500, 600→9000, 400→6000.
        EXPECT_EQ(settings::get(QStringLiteral("MainLeft"), QString()), QStringLiteral("3000"));
        EXPECT_EQ(settings::get(QStringLiteral("MainTop"), QString()), QStringLiteral("1500"));
        EXPECT_EQ(settings::get(QStringLiteral("MainWidth"), QString()), QStringLiteral("9000"));
        EXPECT_EQ(settings::get(QStringLiteral("MainHeight"), QString()), QStringLiteral("6000"));
    }
    {
        auto w = load();
        // This block reads back the placement the previous block saved on closing.
        EXPECT_EQ(w->pos(), QPoint(200, 100));
        w->show();
        // Closing while minimised writes nothing, so the 3000 from before survives the move to
        // (10,10), which would have saved 150.
        w->showMinimized();
        w->move(10, 10);
        w->close();
        EXPECT_EQ(settings::get(QStringLiteral("MainLeft"), QString()), QStringLiteral("3000"))
            << "minimised: nothing saved";
    }
}

TEST_F(MainWindowTest, LateFeeSettingsAreReadFromTheSettingsFile)
{
    fixtures::exec(folder->data(QStringLiteral("qelvSetUp.mdb")),
                   QStringLiteral("UPDATE znj SET ZhiNaJinXiTong = 1, QiShiTianShu = 15, BiLi = 0.002;"));
    auto w = load();
    EXPECT_TRUE(Module1::session().lateFee.on);
    EXPECT_EQ(Module1::session().lateFee.graceDays, 15);
    EXPECT_FLOAT_EQ(Module1::session().lateFee.dailyRate, 0.002f);
}

// The switch is read as the late-fee settings window reads it: any number but zero is on, so a switch
// an older file keeps as the text "0.0" is off, whichever window reads it.
TEST_F(MainWindowTest, TheLateFeeSwitchIsReadAsTheSettingsWindowReadsIt)
{
    const QString setUp = folder->data(QStringLiteral("qelvSetUp.mdb"));
    // Each case stores the switch either as quoted text or as a bare number, to cover both forms a
    // file may hold.
    for (const auto& [stored, on] :
         {std::pair{"'0.0'", false}, std::pair{"'1'", true}, std::pair{"0", false}, std::pair{"1", true}}) {
        SCOPED_TRACE(stored);
        fixtures::exec(setUp,
                       QStringLiteral("DROP TABLE znj; CREATE TABLE znj (ZhiNaJinXiTong, QiShiTianShu SMALLINT, "
                                      "BiLi SINGLE); INSERT INTO znj VALUES (%1, 15, 0.002);")
                           .arg(QLatin1String(stored)));
        // Flips the switch and zeroes the other terms in the session before each load, so a value
        // left by the previous case cannot pass for one read now.
        Module1::changeSession([](Session& s) { s.lateFee = LateFeeTerms{!s.lateFee.on, 0, 0.0f}; });
        auto w = load();
        EXPECT_EQ(Module1::session().lateFee.on, on);
        EXPECT_EQ(Module1::session().lateFee.graceDays, 15);
        // None of the stored forms may raise a message; if one does, its texts are printed.
        EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(MainWindowTest, EmptyLateFeeTableLeavesTheSystemOff)
{
    // With no row at all, the session is expected to end with the switch off, zero terms and no
    // message.
    fixtures::exec(folder->data(QStringLiteral("qelvSetUp.mdb")), QStringLiteral("DELETE FROM znj;"));
    auto w = load();
    EXPECT_FALSE(Module1::session().lateFee.on);
    EXPECT_EQ(Module1::session().lateFee.graceDays, 0);
    EXPECT_EQ(Module1::session().lateFee.dailyRate, 0.0f);
    EXPECT_TRUE(ui::testing::shown().empty());
}

TEST_F(MainWindowTest, ANonNumericPlacementStopsTheLoadWithItsMessage)
{
    settings::save(QStringLiteral("MainWidth"), QStringLiteral("wide"));
    settings::save(QStringLiteral("DanWeiMingCheng"), QStringLiteral("某县"));
    auto w = load();
    // The bad width must raise exactly one message, titled with the program name.
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_EQ(ui::testing::shown()[0].title, QStringLiteral("Tevrano"));
    // The load stops at that step: the user panel stays empty and the caption lacks the
    // organisation name even though DanWeiMingCheng is set.
    EXPECT_EQ(w->panels[1]->text(), QString()) << "the later steps are not done";
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tevrano"));
}

TEST_F(MainWindowTest, ReLoginFromTheUserPanelRewritesThePanels)
{
    auto w = load();
    w->show();
    // The handler is armed before the click that opens the login window, so it runs while that
    // window is shown and fills it in.
    fixtures::whenShown<frmLogin>(QStringLiteral("frmLogin"), [](frmLogin* login) {
        login->txtUserName->setText(QStringLiteral("admin"));
        login->txtPassword->setText(QStringLiteral("admin"));
        login->Text1->setText(QStringLiteral("2003-08-05"));
        // A month typed as 2003-7 is expected to show as 2003-07 and to set the work month to 1
        // July 2003.
        login->Text2->setText(QStringLiteral("2003-7"));
        login->cmdOK->click();
    });
    // panels[1] is the user panel; clicking it opens the login window.
    QTest::mouseClick(w->panels[1], Qt::LeftButton);
    EXPECT_EQ(w->panels[3]->text(), QStringLiteral("操作月份:2003-07"));
    EXPECT_EQ(w->panels[2]->text(), QStringLiteral("开票日期:2003-08-05"));
    EXPECT_EQ(Module1::session().workMonth, QDate(2003, 7, 1));

    fixtures::whenShown<frmLogin>(QStringLiteral("frmLogin"), [](frmLogin* login) { login->cmdCancel->click(); });
    QTest::mouseClick(w->panels[1], Qt::LeftButton);
    EXPECT_EQ(w->panels[3]->text(), QStringLiteral("操作月份:2003-07")) << "Cancel changes nothing";

    // No handler is armed this time; clicking the invoice-date panel must not open the login
    // window, and the user panel keeps its text.
    QTest::mouseClick(w->panels[2], Qt::LeftButton); // another panel: no login window
    EXPECT_EQ(w->panels[1]->text(), QStringLiteral("用户:admin"));
}

TEST_F(MainWindowTest, HelpContentsOpensTheHelpWindowOrSaysWhy)
{
    auto w = load();
    w->findChild<QAction*>("mnuHelpContents")->trigger();
    bool shownHelp = false;
    for (QWidget* top : QApplication::topLevelWidgets())
        shownHelp |= top->objectName() == QLatin1String("frmHelp") && top->isVisible();
    EXPECT_TRUE(shownHelp);
    // Removes the help pages, then closes the help window already open, so the second trigger has
    // to open it anew and finds no pages.
    QDir(folder->path() + QStringLiteral("/help")).removeRecursively();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmHelp"))
            top->close();
    w->findChild<QAction*>("mnuHelpContents")->trigger();
    EXPECT_EQ(ui::testing::shown().size(), 1u) << "missing pages give a message";
}

TEST_F(MainWindowTest, TheMaintenanceCommandsOpenTheirWindowsModally)
{
    // Registers the real windows, so each command opens its actual form.
    qelv::registerAllWindows();
    auto w = load();
    w->show();
    const std::pair<const char*, const char*> commands[] = {
        {"mnuUser", "frmUser"}, {"mnuBDWQK", "frmHBJ"},     {"mnuHangYe", "frmHangYeLeiXing"},
        {"mnuzdgl", "frmDWFQ"}, {"mnuTZJBNR", "frmTZJCNR"}, {"mnuDWML", "frmDW"},
        {"mnudl", "frmDL"},     {"mnuZNJXT", "frmZNJ"},     {"mnuWrwgl", "frmWRWGL"}};
    for (const auto& [menu, form] : commands) {
        QAction* action = w->findChild<QAction*>(QString::fromLatin1(menu));
        ASSERT_TRUE(action->isEnabled()) << menu;
        bool seen = false;
        // Records whether the dialog is modal and owned by the main window, then closes it so the
        // next command starts with no dialog open.
        fixtures::whenShown<QDialog>(QString::fromLatin1(form), [&seen, w = w.get()](QDialog* d) {
            seen = d->isModal() && d->parentWidget() == w;
            d->close();
        });
        action->trigger();
        EXPECT_TRUE(seen) << form;
    }
}

// Two triggers must give two separate visible, non-modal instances.
TEST_F(MainWindowTest, ThePollutantModificationWindowOpensModelessAsOftenAsAsked)
{
    qelv::registerAllWindows();
    auto w = load();
    w->show();
    QAction* action = w->findChild<QAction*>(QStringLiteral("mnuxgwrw"));
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    action->trigger();
    const auto opened = w->findChildren<QDialog*>(QStringLiteral("frmWRWDYXG"));
    ASSERT_EQ(opened.size(), 2);
    for (QDialog* d : opened)
        EXPECT_TRUE(d->isVisible() && !d->isModal());
    w->close();
}

// Every window the main window opens is its dialog, kept above it by the window manager (a transient
// window of the main window's, on X11), and opens wholly on the screen, also the workbench, whose
// design centred on a main window of the default size lies partly off it.
TEST_F(MainWindowTest, EveryWindowOpensAboveTheMainWindowAndWhollyOnTheScreen)
{
    qelv::registerAllWindows();
    auto w = load();
    w->show();
    ASSERT_NE(w->windowHandle(), nullptr);
    // windowCommands pairs each command with its form name and whether it opens modally; every
    // form must already be registered by registerAllWindows.
    for (const frmMain::Command& c : frmMain::windowCommands()) {
        const QString form = QString::fromLatin1(c.formName);
        ASSERT_TRUE(windows::isRegistered(form)) << c.formName;
        QString seen;
        // Builds one text summary of the three checks, so a single EXPECT_EQ reports every failing
        // part together with the form name.
        auto look = [&seen, main = w.get()](QDialog* d) {
            QWindow* handle = d->windowHandle();
            const QRect area = d->screen()->availableGeometry();
            const QRect frame = d->frameGeometry();
            // A window larger than the screen shows as much as fits, from its top left corner.
            const bool onScreen = area.contains(QRect(frame.topLeft(), frame.size().boundedTo(area.size())));
            seen = QStringLiteral("owner %1, dialog %2, on the screen %3")
                       .arg(d->parentWidget() == main && handle && handle->transientParent() == main->windowHandle())
                       .arg(handle && handle->type() == Qt::Dialog)
                       .arg(onScreen);
            // Frame coordinates are appended only on failure, to show where the window landed.
            if (!onScreen)
                seen += QStringLiteral(" (%1,%2 %3x%4)")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height());
        };
        // A modal window is inspected and closed from the shown handler; a modeless one is
        // returned by openWindow and inspected afterwards.
        if (c.modal) {
            fixtures::whenShown<QDialog>(form, [&look](QDialog* d) {
                look(d);
                d->close();
            });
            w->openWindow(form, true);
        } else {
            QDialog* d = w->openWindow(form, false);
            ASSERT_NE(d, nullptr) << c.formName;
            look(d);
            d->close();
        }
        // If the handler never ran, seen stays empty and this comparison fails as well.
        EXPECT_EQ(seen.toStdString(), "owner 1, dialog 1, on the screen 1") << c.formName;
    }
    w->close();
}

TEST_F(MainWindowTest, TheFirstSizeShowsTheWholeToolbarAndStatusBarAndASavedPlacementStaysOnTheScreen)
{
    // Whether every button of the toolbar shows, none of them behind its arrow.
    auto wholeToolbar = [](frmMain& w) {
        // Collects the names of buttons whose widget is not visible, meaning they were pushed off
        // the toolbar.
        QStringList hidden;
        for (QAction* a : w.Toolbar1->actions())
            if (!a->isSeparator() && !w.Toolbar1->widgetForAction(a)->isVisible())
                hidden << a->objectName();
        // qt_toolbar_ext_button is the toolbar's extension arrow, which QToolBar shows when its
        // buttons do not fit.
        auto* arrow = w.Toolbar1->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
        if (arrow && arrow->isVisible())
            hidden << QStringLiteral("(the arrow shows)");
        return hidden.join(u' ');
    };
    // Whether every panel of the status bar shows whole, with the whole of its text, none over another.
    auto wholeStatusBar = [](frmMain& w) {
        QStringList cut;
        // The panels sit in a child strip named "panels" inside the status bar; their geometry is
        // relative to that strip.
        QWidget* strip = w.sbStatusBar->findChild<QWidget*>(QStringLiteral("panels"));
        const QRect shown = strip->rect();
        int left = 0;
        for (QLabel* panel : w.panels) {
            const QRect g = panel->geometry();
            // A panel counts as cut if it leaves the strip or the window, is narrower than its
            // size hint, or starts left of the previous panel's right edge.
            if (!shown.contains(g) || !w.rect().contains(QRect(panel->mapTo(&w, QPoint(0, 0)), g.size())) ||
                g.width() < panel->sizeHint().width() || g.left() < left)
                cut << QStringLiteral("%1(%2)").arg(panel->objectName(), panel->text());
            left = g.right() + 1;
        }
        return cut.join(u' ');
    };
    {
        auto w = load();
        w->show();
        QApplication::processEvents();
        EXPECT_EQ(w->pos(), QPoint(67, 67));
        EXPECT_EQ(w->height(), 433);
        EXPECT_EQ(wholeToolbar(*w).toStdString(), "") << "hidden";
        // The whole frame, title bar included, must lie within the screen's available area.
        EXPECT_TRUE(w->screen()->availableGeometry().contains(w->frameGeometry()));
        EXPECT_EQ(wholeStatusBar(*w).toStdString(), "") << "cut off";
        w->close();
    }
    // A placement saved is kept as it is, also one too narrow for the toolbar, only moved back onto the
    // screen when it lies off it.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Saved {
        QPoint at; // pixels
        QSize size;
        std::optional<QPoint> expected; // the frame's top left; none: its bottom right at the screen's
    };
    // One placement fits as saved, one lies beyond the bottom right and is pulled back to the
    // screen's corner, one lies beyond the top left and is moved to the area's top left.
    const Saved cases[] = {
        {{200, 100}, {300, 267}, QPoint(200, 100)},
        {{area.right() + 500, area.bottom() + 400}, {300, 267}, std::nullopt},
        {{-2000, -1500}, {300, 267}, area.topLeft()},
    };
    for (const Saved& c : cases) {
        // Saved as pixels times 15, the same scale Form_Load reads and close() writes.
        settings::save(QStringLiteral("MainLeft"), QString::number(c.at.x() * 15));
        settings::save(QStringLiteral("MainTop"), QString::number(c.at.y() * 15));
        settings::save(QStringLiteral("MainWidth"), QString::number(c.size.width() * 15));
        settings::save(QStringLiteral("MainHeight"), QString::number(c.size.height() * 15));
        auto w = load();
        w->show();
        QApplication::processEvents();
        // The saved size is kept even at 300 wide, narrower than the default first size.
        EXPECT_EQ(w->size(), c.size) << c.at.x() << ',' << c.at.y();
        // The whole frame, title bar and borders included.
        if (c.expected)
            EXPECT_EQ(w->frameGeometry().topLeft(), *c.expected) << c.at.x() << ',' << c.at.y();
        else
            EXPECT_EQ(w->frameGeometry().bottomRight(), area.bottomRight()) << c.at.x() << ',' << c.at.y();
        EXPECT_TRUE(area.contains(w->frameGeometry())) << c.at.x() << ',' << c.at.y();
        w->close();
    }
}
