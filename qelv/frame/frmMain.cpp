/*
 * Builds the main window from static tables: the menu layout, the commands that tie menu items to
 * forms, and the toolbar buttons, each of which reuses a menu command through command. Every
 * window opens through openWindow, which records it in opened_, so that closeEvent can close them
 * newest first and stay open if one refuses. Form_Load places the window from saved twip values
 * and fills the session's organisation name and late-fee terms; closeEvent writes the placement
 * back. The five status panels sit in a PanelStrip: clicking panel 2 opens the login dialog, and
 * panel 5 shows a clock.
 */
#include "qelv/frame/frmMain.h"

#include "platform/calendar/calendar.h"
#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/help/help.h"
#include "platform/settings/settings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "qelv/core/Module1.h"
#include "qelv/core/status_panels.h"
#include "qelv/core/window_registry.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/session_settings.h"
#include "qelv/frame/frmAbout.h"
#include "qelv/frame/frmLogin.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace {

// One entry of a drop-down menu. Its name becomes the action's object name, by which commands and
// handlers find the action.
struct MenuItem {
    const char* name;
    const char* caption; // "-" is a separator
};

// A top-level menu with its items in display order.
struct TopMenu {
    const char* name;
    const char* caption;
    QList<MenuItem> items;
};

// Built once on first call. Every menuName in windowCommands, and the exit and help items, must
// appear here, because buildMenu finds their actions by name.
const QList<TopMenu>& menuBarLayout()
{
    static const QList<TopMenu> layout = {
        {"mnuFile", "文件(&F)", {{"mnuFileExit", "退出(&X)"}}},
        {"mnuY",
         "业务操作(&C)",
         {{"mnuPWSJLR", "排污数据录入(&L)"},
          {"mmmm", "-"},
          {"mnuCSSFTZ", "测算与收费通知"},
          {"mnusp98", "-"},
          {"mnuFPSC", "发票(&S)"},
          {"mnuWTSC", "委托(&W)"},
          {"spn111", "-"},
          {"mnuDZ", "到账(&D)"},
          {"mnupldz", "批量到账"}}},
        {"mnu_XingTong",
         "系统管理(&S)",
         {{"mnuHangYe", "行业管理(&H)"},
          {"mnuzdgl", "中队管理(&Z)"},
          {"mnusp10", "-"},
          {"mnuDWML", "单位目录(&D)"},
          {"mnuXGDWBH", "修改单位编号"},
          {"mnusp23", "-"},
          {"mnuWrwgl", "定义污染物(&W)"},
          {"mnuxgwrw", "修改污染物定义(&X)"},
          {"mnudl", "特殊当量值(&Z)"},
          {"msp1", "-"},
          {"mnuDWWRWGL", "单位污染物管理"},
          {"MNSP2", "-"},
          {"mnuUser", "用户管理(U)"},
          {"mnuBDWQK", "委托收款单位情况(&b)"},
          {"mnuZNJXT", "系统设置(&S)"},
          {"mnusp5", "-"},
          {"mnufpgs", "发票打印格式(&F)"},
          {"mnuTS", "托收打印格式(&T)"},
          {"mnuTZJBNR", "通知的基本内容"},
          {"sp112", "-"},
          {"mnufpzf", "发票作废(&E)"}}},
        {"mnur", "报表(R)", {{"mnuYDZBB", "月到账报表"}, {"mnuTJ", "统计(&T)"}}},
        {"mnuHelp", "帮助(&H)", {{"mnuHelpContents", "目录(&C)"}, {"mnuHelpBar0", "-"}, {"mnuHelpAbout", "关于(&A) "}}},
    };
    return layout;
}

// Each button runs a command of the menu: the same window, opened the same way.
struct ToolButton {
    const char* caption; // null: separator
    // The object name of the button's action, passed to Toolbar1_ButtonClick to find this entry
    // again.
    const char* key;
    const char* tooltip;
    // An index into toolbarImage's pictures, counted from 1.
    int image;
    // The menu item whose window command supplies the form and modality; command throws while the
    // toolbar is built if it is not in windowCommands.
    const char* menuName;
};

// Buttons in display order; an entry with a null caption becomes a separator.
const QList<ToolButton>& toolbarLayout()
{
    static const QList<ToolButton> layout = {
        {"排污数据", "pwsj", "输入排污数据", 1, "mnuPWSJLR"},
        {nullptr, nullptr, nullptr, 0, nullptr},
        {"测算通知", "cstz", "测算与通知", 2, "mnuCSSFTZ"},
        {nullptr, nullptr, nullptr, 0, nullptr},
        {"开  票", "kp", "开票", 3, "mnuFPSC"},
        {"委托单据", "wtdj", "开委托单据", 4, "mnuWTSC"},
        {nullptr, nullptr, nullptr, 0, nullptr},
        {"到  账", "DaoZhang", "到账登记", 6, "mnuDZ"},
        {"批量到账", "PLDZ", "批量到账登记", 7, "mnupldz"},
        {nullptr, nullptr, nullptr, 0, nullptr},
        {"年  报", "nzbb", "年终报表", 5, "mnuTJ"},
    };
    return layout;
}

// The pictures of the toolbar's image list, by image number.
QIcon toolbarImage(QStyle* style, int image)
{
    static const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogContentsView, QStyle::SP_FileIcon,
        QStyle::SP_DriveNetIcon,           QStyle::SP_FileDialogListView,     QStyle::SP_DialogApplyButton,
        QStyle::SP_DialogYesButton,
    };
    // Images 1 to 7 select entries 0 to 6; image 5, for example, picks the list-view icon.
    return style->standardIcon(pictures[(image - 1) % 7]);
}

// Designed widths of the five status panels in twips, converted to pixels by ui::px; each index
// matches the panel's position.
const int panelWidths[] = {2540, 3528, 3528, 3528, 2540};

// The status bar's panels side by side, each at its designed width while the bar has room for all of
// them. In a narrower window (the first size, 442 pixels, among them) each gives up width down to what
// its text needs, in proportion to what it can spare, so that every panel and its text still shows;
// only a window too narrow even for the texts cuts off the last panels, never laying one over another.
class PanelStrip : public QWidget {
public:
    explicit PanelStrip(QWidget* parent)
        : QWidget(parent)
    {
    }
    QList<QLabel*> panels;

    // Recomputes every panel's geometry from the designed widths and the strip's current width.
    void layOut()
    {
        const qsizetype n = panels.size();
        QList<int> widths, least;
        int designed = 0, spare = 0;
        for (qsizetype i = 0; i < n; ++i) {
            widths << ui::px(panelWidths[i]);
            // least is the width a panel may shrink to: its text's preferred width, but never more
            // than its designed width.
            least << qMin(widths[i], panels[i]->sizeHint().width());
            designed += widths[i];
            // spare is the total width the panels can give up without cutting their text.
            spare += widths[i] - least[i];
        }
        const int excess = designed - width();
        if (excess > 0) {
            // If the shortfall is at least spare, every panel drops to its least width. Otherwise
            // each panel loses a share of the excess in proportion to its own spare width, rounded
            // up so the panels fit. Example: designed 100 and 60, least 40 and 60, spare 60, strip
            // 130, excess 30: the first loses ceil(30*60/60) = 30 and becomes 70, the second loses
            // 0, total 130.
            for (qsizetype i = 0; i < n; ++i)
                widths[i] = excess >= spare
                    ? least[i]
                    : widths[i] - int((qint64(excess) * (widths[i] - least[i]) + spare - 1) / spare);
        }
        // Panels are placed edge to edge from the left; any that run past the strip's width are
        // clipped by it.
        int left = 0;
        for (qsizetype i = 0; i < n; ++i) {
            panels[i]->setGeometry(left, 0, widths[i], panels[i]->height());
            left += widths[i];
        }
    }

protected:
    // Re-laid out on every resize, so the panels follow the status bar's width.
    bool event(QEvent* event) override
    {
        // A panel's new text asks for another width: a LayoutRequest, as the strip has no layout.
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
            layOut();
        return QWidget::event(event);
    }
};

} // namespace

// Each entry names a menu item, the form it opens and whether openWindow waits for it; buildMenu
// and the toolbar both read this table.
const QList<frmMain::Command>& frmMain::windowCommands()
{
    static const QList<Command> commands = {
        {"mnuPWSJLR", "frmKaiPiao", false},
        {"mnuCSSFTZ", "frmCSTZ", false},
        {"mnuFPSC", "frmPJSCDY", false},
        {"mnuWTSC", "frmWt", false},
        {"mnuDZ", "frmDaoZhang", true},
        {"mnupldz", "frmPLDZDJ", true},
        {"mnuHangYe", "frmHangYeLeiXing", true},
        {"mnuzdgl", "frmDWFQ", true},
        {"mnuDWML", "frmDW", true},
        {"mnuXGDWBH", "frmXGDWWBH", true},
        {"mnuWrwgl", "frmWRWGL", true},
        {"mnuxgwrw", "frmWRWDYXG", false},
        {"mnudl", "frmDL", true},
        {"mnuDWWRWGL", "frmDWWRW", true},
        {"mnuUser", "frmUser", true},
        {"mnuBDWQK", "frmHBJ", true},
        {"mnuZNJXT", "frmZNJ", true},
        {"mnufpgs", "frmFPSetUp", true},
        {"mnuTS", "frmWTPintSet", true},
        {"mnuTZJBNR", "frmTZJCNR", true},
        {"mnufpzf", "frmFPZF", true},
        {"mnuYDZBB", "frmYDZQKBB", false},
        {"mnuTJ", "frmBaoBiao", false},
    };
    return commands;
}

// A linear search by menu name, comparing C strings with qstrcmp.
const frmMain::Command& frmMain::command(const char* menuName)
{
    for (const Command& c : windowCommands())
        if (qstrcmp(c.menuName, menuName) == 0)
            return c;
    throw std::logic_error(std::string("no window command ") + menuName);
}

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent)
{
    // All three bars are built here; Form_Load, called separately, needs Toolbar1 and the panels
    // to exist already.
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromUtf8(ui::appTitle));
    // Closing the main window deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    buildMenu();
    buildToolbar();
    buildStatusBar();
}

void frmMain::buildMenu()
{
    for (const TopMenu& top : menuBarLayout()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(top.caption));
        menu->setObjectName(QString::fromLatin1(top.name));
        menu->menuAction()->setObjectName(QString::fromLatin1(top.name));
        for (const MenuItem& item : top.items) {
            // A caption of exactly "-" becomes a separator action; any other caption becomes a
            // plain action.
            QAction* action = QString::fromUtf8(item.caption) == QLatin1String("-")
                ? menu->addSeparator()
                : menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QString::fromLatin1(item.name));
            // Each action, separators included, is reparented to the main window, where findChild
            // below looks it up by object name.
            action->setParent(this);
        }
    }
    for (const Command& c : windowCommands()) {
        QAction* action = findChild<QAction*>(QString::fromLatin1(c.menuName));
        const QString form = QString::fromLatin1(c.formName);
        const bool modal = c.modal;
        // The item stays disabled while its form has no registered window.
        action->setEnabled(windows::isRegistered(form));
        connect(action, &QAction::triggered, this, [this, form, modal] { openWindow(form, modal); });
    }
    // Exit and the two help items open no window, so each is connected to its own handler.
    connect(findChild<QAction*>(QStringLiteral("mnuFileExit")), &QAction::triggered, this, &frmMain::mnuFileExit_Click);
    connect(findChild<QAction*>(QStringLiteral("mnuHelpContents")), &QAction::triggered, this,
            &frmMain::mnuHelpContents_Click);
    connect(findChild<QAction*>(QStringLiteral("mnuHelpAbout")), &QAction::triggered, this,
            &frmMain::mnuHelpAbout_Click);
}

void frmMain::buildToolbar()
{
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const ToolButton& b : toolbarLayout()) {
        if (!b.caption) {
            Toolbar1->addSeparator();
            continue;
        }
        QAction* action = Toolbar1->addAction(toolbarImage(style(), b.image), QString::fromUtf8(b.caption));
        const QString key = QString::fromLatin1(b.key);
        action->setObjectName(key);
        action->setToolTip(QString::fromUtf8(b.tooltip));
        // A button is enabled by the same rule as its menu item: its command's form must be
        // registered.
        action->setEnabled(windows::isRegistered(QString::fromLatin1(command(b.menuName).formName)));
        // The key, not the menu name, is passed on; Toolbar1_ButtonClick maps it back through
        // toolbarLayout.
        connect(action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
}

void frmMain::buildStatusBar()
{
    sbStatusBar = statusBar();
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar->setSizeGripEnabled(true);
    // The strip, not the status bar, positions the panels, so their widths come from
    // PanelStrip::layOut.
    auto* strip = new PanelStrip(sbStatusBar);
    strip->setObjectName(QStringLiteral("panels"));
    // Ignored horizontally, so the status bar may give the strip less than the panels' designed
    // total, and layOut then shrinks them.
    strip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel(strip);
        panel->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // Each panel starts at its designed width and its text's preferred height; layOut later
        // changes only its width and position.
        panel->resize(ui::px(panelWidths[i]), panel->sizeHint().height());
        // Presses on the panels reach eventFilter through this filter.
        panel->installEventFilter(this);
        panels << panel;
    }
    strip->panels = panels;
    strip->layOut();
    // The strip is at least as tall as the panels, which have no layout to give it a size.
    strip->setMinimumHeight(panels[0]->height());
    // Stretch 1 gives the strip all the width the status bar can spare.
    sbStatusBar->addWidget(strip, 1);
    panels[0]->setText(QStringLiteral("状态"));
    // Only panel 2 carries a key, and sbStatusBar_PanelClick reacts to "User" alone.
    panels[1]->setProperty("key", QStringLiteral("User"));
    auto* clock = new QTimer(this);
    // Panel 5 shows the time to the minute and is refreshed every second; tick runs once at once,
    // so the panel is not empty before the first timeout.
    auto tick = [this] { panels[4]->setText(calendar::now().toString(QStringLiteral("HH:mm"))); };
    connect(clock, &QTimer::timeout, this, tick);
    clock->start(1000);
    tick();
}

// Separators have null keys and are skipped; a key that matches no button does nothing.
void frmMain::Toolbar1_ButtonClick(const QString& key)
{
    for (const ToolButton& b : toolbarLayout()) {
        if (b.key && key == QLatin1String(b.key)) {
            const Command& c = command(b.menuName);
            openWindow(QString::fromLatin1(c.formName), c.modal);
            return;
        }
    }
}

QDialog* frmMain::openWindow(const QString& formName, bool modal)
{
    const windows::Factory make = windows::factory(formName);
    // A name with no factory gives null, without a message.
    if (!make)
        return nullptr;
    try {
        QDialog* window = make(this);
        if (!window)
            return nullptr;
        // Deleted on close; opened_ holds it through a QPointer, which becomes null then.
        window->setAttribute(Qt::WA_DeleteOnClose);
        opened_ << window;
        if (modal) {
            // exec blocks until the operator closes the modal window.
            window->exec();
            return nullptr;
        }
        window->show();
        return window;
    } catch (const std::exception& e) {
        // A window whose construction throws is reported, and nothing is opened.
        ui::showError(e, this);
        return nullptr;
    }
}

void frmMain::Form_Load()
{
    try {
        // Placement is stored in twips; a missing key falls back to 1000 for the position and 6500
        // for the size.
        const double left = convert::toDouble(settings::get(QStringLiteral("MainLeft"), QStringLiteral("1000")));
        const double top = convert::toDouble(settings::get(QStringLiteral("MainTop"), QStringLiteral("1000")));
        const double w = convert::toDouble(settings::get(QStringLiteral("MainWidth"), QStringLiteral("6500")));
        const double h = convert::toDouble(settings::get(QStringLiteral("MainHeight"), QStringLiteral("6500")));
        move(ui::px(left), ui::px(top));
        resize(ui::px(w), ui::px(h));
        // Each pair keeps the pixel value the window actually got and the twips it was read as, so
        // closeEvent can tell whether the operator changed it.
        placement_ = {{x(), left}, {y(), top}, {width(), w}, {height(), h}};
        // The first size is wide enough for the whole toolbar: the default width would hide its last
        // buttons behind the toolbar's arrow. A width the operator chose stays.
        if (settings::get(QStringLiteral("MainWidth"), QString()).isEmpty())
            resize(qMax(width(), Toolbar1->sizeHint().width()), height());
        ui::keepOnScreen(this);

        // Panels 2 to 4 are filled from the session as it stands at this point.
        writeStatusPanels();

        // The organisation name from the settings goes into the session and, when it is not empty,
        // after the title, three spaces apart.
        const QString orgName = settings::get(QStringLiteral("DanWeiMingCheng"), QString());
        Module1::changeSession([&orgName](Session& s) { s.orgName = orgName; });
        setWindowTitle(orgName.isEmpty() ? QString::fromUtf8(ui::appTitle)
                                         : QString::fromUtf8(ui::appTitle) + QStringLiteral("   ") + orgName);

        db::Connection conn(db::DataFile{QString::fromLatin1(dataFiles::setUp)});
        // The session's late-fee terms change only when the set-up file has them; otherwise they
        // stay as they were.
        if (const std::optional<LateFeeTerms> terms = sessionSettings::lateFeeTerms(conn))
            Module1::changeSession([&terms](Session& s) { s.lateFee = *terms; });
    } catch (const std::exception& e) {
        // A failure anywhere in loading is shown, and the steps after it are skipped.
        ui::showError(e, this);
    }
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show the program itself triggers is handled; spontaneous shows from the
    // window system and any later shows are ignored.
    if (event->spontaneous() || shown_)
        return;
    shown_ = true;
    ui::keepOnScreen(this);
    // Equal frame and client geometry means no frame is known yet; event finishes the placement
    // once one appears.
    framePending_ = frameGeometry() == geometry();
}

bool frmMain::event(QEvent* event)
{
    // A deferred delete ends the window inside the base's handler: nothing of it may be read after.
    if (event->type() == QEvent::DeferredDelete)
        return QMainWindow::event(event);
    // The base handles the event first, so the geometry read below is already updated.
    const bool handled = QMainWindow::event(event);
    // Once the window manager has put its frame around the window, the whole frame is brought onto the
    // screen: a placement saved near the screen's edge otherwise leaves the status bar below it.
    if (framePending_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        frameGeometry() != geometry()) {
        framePending_ = false;
        ui::keepOnScreen(this);
    }
    return handled;
}

void frmMain::writeStatusPanels()
{
    // Panels 2 to 4, at indexes 1 to 3, are handed over together with the current session.
    statusPanels::showSession(Module1::session(), panels[1], panels[2], panels[3]);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // A press on any status panel is consumed, even on a panel without a key.
        if (auto* panel = qobject_cast<QLabel*>(watched); panel && panels.contains(panel)) {
            sbStatusBar_PanelClick(panel->property("key").toString());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::sbStatusBar_PanelClick(const QString& key)
{
    if (key != QLatin1String("User"))
        return;
    {
        // The login dialog lives in its own scope, so it is destroyed before the panels are
        // rewritten. They are rewritten whether the operator logged in again or cancelled.
        frmLogin login(this);
        login.exec();
    }
    writeStatusPanels();
}

void frmMain::mnuHelpContents_Click()
{
    try {
        help::showContents(this);
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

void frmMain::mnuHelpAbout_Click()
{
    // The about dialog is a shared instance, released in closeEvent.
    frmAbout::instance(this)->exec();
}

void frmMain::mnuFileExit_Click()
{
    close();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // A window that refuses to close (a run or a print waiting) keeps the program open: closing on
    // would destroy it in the middle of its wait.
    for (int i = opened_.size() - 1; i >= 0; --i) {
        QWidget* w = opened_[i].data();
        if (w && !w->close()) {
            // Null entries are dropped before refusing, so afterwards opened_ holds only live
            // windows.
            opened_.removeAll(nullptr);
            event->ignore();
            return;
        }
    }
    opened_.removeAll(nullptr);
    // A minimised window's placement is not saved, so the values saved before stay.
    if (!isMinimized()) {
        const int now[4] = {x(), y(), width(), height()};
        const char* const keys[4] = {"MainLeft", "MainTop", "MainWidth", "MainHeight"};
        for (int i = 0; i < 4; ++i) {
            // A value the window was not moved away from is saved as it was read, so the twips do not
            // drift by the rounding to whole pixels at every start.
            const bool unchanged = i < placement_.size() && placement_[i].first == now[i];
            // For example, a MainLeft of 1000 that loaded to some pixel x is written back as 1000
            // while x is unchanged, rather than as x converted back to twips.
            const double value = unchanged ? placement_[i].second : ui::twips(now[i]);
            settings::save(QString::fromLatin1(keys[i]), convert::plainNumber(value));
        }
    }
    // Releases the shared about dialog that mnuHelpAbout_Click opened.
    frmAbout::release();
    event->accept();
}
