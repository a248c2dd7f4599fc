/*
 * Lists the enterprises of register dw in a read-only grid, with a navigation bar and buttons to
 * renumber, delete and close. Form_Load opens the enterprises file, completes any renumbering left
 * unfinished, then binds the ordered recordset through a model to the grid. Renumbering and
 * deletion both first ensure the billing file for the session's work year exists and then go
 * through enterpriseRenumbering. After a renumbering the register is read again and the cursor
 * stands on the new number. Closing the window asks whether a number was changed and, if so,
 * points the operator to recreating the database.
 */
#include "qelv/frame/frmXGDWWBH.h"

#include "platform/db/error.h"
#include "platform/error/error.h"
#include "platform/settings/settings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fixed_dialog.h"
#include "platform/ui/twips.h"
#include "qelv/core/key_preview.h"
#include "qelv/core/navigation.h"
#include "qelv/core/program_data.h"
#include "qelv/core/typed_keys.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"
#include "qelv/frame/enterprise_renumbering.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

namespace {

// Twip sizes used by the layout: the bar height, the client area, and the grid width, which also
// sets where the button column starts.
constexpr int barHeight = 300;
constexpr int clientWidth = 7140;
constexpr int clientHeight = 6345;
constexpr int gridWidth = 5700;

QPushButton* navButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, int left)
{
    return ui::pictureButton(parent, name, picture, left, 0, barHeight);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int top)
{
    // Buttons sit 165 twips to the right of the grid, each 1155 by 375 twips; only the top differs
    // between them.
    return ui::commandButton(parent, name, gridWidth + 165, top, 1155, 375, caption);
}

} // namespace

// The bar reads the recordset through a getter, so it sees the one Form_Load opens later and sees
// null while none is open.
frmXGDWWBH::frmXGDWWBH(QWidget* owner)
    : Form(owner),
      RecordBar(
          this, [this] { return adoPrimaryRS.get(); }, db::messages::closed)
{
    ui::setUpFixedDialog(this,
                         {.formName = formName,
                          .caption = QStringLiteral("修改单位编号"),
                          .clientWidth = clientWidth,
                          .clientHeight = clientHeight,
                          .modal = true});
    // The grid's height leaves a 30-twip gap above the status bar.
    grdDataGrid = ui::control<ui::DataGrid>(this, "grdDataGrid", 0, 0, gridWidth, clientHeight - 30 - barHeight);
    // The number changes only through the renumbering, which keeps the other files in step.
    grdDataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new ui::RecordsetModel(this);
    model_->setColumns({{QStringLiteral("DanWeiBianHao"), QStringLiteral("单位编号"), 1500},
                        {QStringLiteral("DanWeiQuangCheng"), QStringLiteral("单位名称"), 3700}});
    Command1 = button(this, "Command1", QStringLiteral("修  改(&E)"), 120);
    Command3 = button(this, "Command3", QStringLiteral("删  除(&D)"), 600);
    Command2 = button(this, "Command2", QStringLiteral("关  闭(&X)"), 1080);

    picStatBox = new QWidget(this);
    picStatBox->setObjectName(QStringLiteral("picStatBox"));
    ui::placeTwips(picStatBox, 0, clientHeight - barHeight, clientWidth, barHeight);
    cmdFirst = navButton(picStatBox, "cmdFirst", QStyle::SP_MediaSkipBackward, 0);
    cmdPrevious = navButton(picStatBox, "cmdPrevious", QStyle::SP_MediaSeekBackward, 345);
    lblStatus = ui::control<QLabel>(picStatBox, "lblStatus", 690, 0, 3360, barHeight);
    cmdNext = navButton(picStatBox, "cmdNext", QStyle::SP_MediaSeekForward, 4200);
    cmdLast = navButton(picStatBox, "cmdLast", QStyle::SP_MediaSkipForward, 4545);

    connect(Command1, &QPushButton::clicked, this, &frmXGDWWBH::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmXGDWWBH::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmXGDWWBH::Command3_Click);
    connectRecordBar();

    // Keys pressed in the window are offered to Form_KeyDown before the focused control gets them.
    keys_ = new KeyPreview(this,
                           [this](QObject*, int key, Qt::KeyboardModifiers shift) { return Form_KeyDown(key, shift); });
    ui::centreOnScreen(this);
    // Loading comes last, once every control the recordset feeds already exists.
    Form_Load();
}

// The grid and model are detached here because the members, including the recordset, are destroyed
// before the child widgets that point at them.
frmXGDWWBH::~frmXGDWWBH()
{
    delete keys_;
    unloadOnce();
    grdDataGrid->setRecordsetModel(nullptr);
    model_->setRecordset(nullptr);
}

void frmXGDWWBH::Form_Load()
{
    trapped([this] {
        // Any failure in this outer block is shown and leaves adoPrimaryRS null; the inner block's
        // failure is shown and loading then carries on.
        conn_ = std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
        // A renumbering that a program stopped part way is completed before the register is shown. One
        // that cannot be completed now is said; the register is shown all the same, and a renumbering
        // or deletion tries to complete it again before anything else.
        trapped([this] { enterpriseRenumbering::completeUnfinished(*conn_); });
        adoPrimaryRS =
            conn_->openRecordset(QStringLiteral("select DanWeiBianHao,DanWeiQuangCheng from dw Order by DanWeiBianHao"),
                                 {}, db::LockType::Optimistic);
        connect(adoPrimaryRS.get(), &db::Recordset::moveComplete, this, [this] { adoPrimaryRS_MoveComplete(); });
        model_->setRecordset(adoPrimaryRS.get());
        grdDataGrid->setRecordsetModel(model_);
        // Called once by hand, because no move has happened yet to fill the status text.
        adoPrimaryRS_MoveComplete();
    });
}

// While no recordset is open, every action that reads the current row is refused with the closed
// message.
db::Recordset& frmXGDWWBH::rs() const
{
    if (!adoPrimaryRS)
        throw platform::Refusal(QString::fromUtf8(db::messages::closed));
    return *adoPrimaryRS;
}

void frmXGDWWBH::trapped(const std::function<void()>& step)
{
    ui::showingErrors(this, step);
}

void frmXGDWWBH::adoPrimaryRS_MoveComplete()
{
    if (!adoPrimaryRS)
        return;
    lblStatus->setText(navigation::recordCaption(*adoPrimaryRS));
}

// Example: after renumbering 001 to 101, the cursor stands on 101 if it is found, else on 001,
// else on the first row; an empty register stops after the requery.
void frmXGDWWBH::showAgain(const QString& number, const QString& otherwise)
{
    db::Recordset& r = rs();
    r.requery();
    if (r.recordCount() == 0 || r.find(QStringLiteral("DanWeiBianHao"), number))
        return;
    r.moveFirst();
    if (!otherwise.isEmpty() && !r.find(QStringLiteral("DanWeiBianHao"), otherwise))
        r.moveFirst();
}

void frmXGDWWBH::Command1_Click()
{
    trapped([this] {
        // The year file is ensured before the operator is asked for anything, so a failure here
        // stops the action before any input.
        billingControl::ensureYearFile(programData(), session().workMonth.year());
        const QString newNumber =
            ui::inputBox(QStringLiteral("输入单位编号"), QStringLiteral("单位编号"), QString(), this);
        // An empty answer, including a cancelled box, changes nothing.
        if (newNumber.isEmpty())
            return;
        if (const QString problem = typedKeys::blanksProblem(QStringLiteral("单位编号"), newNumber);
            !problem.isEmpty()) {
            ui::inform(problem, this);
            return;
        }
        const QString oldNumber = rs().value(QStringLiteral("DanWeiBianHao")).toString();
        // An unchanged number skips the renumbering, but the setting below is still saved.
        if (newNumber != oldNumber) {
            try {
                enterpriseRenumbering::renumber(*conn_, oldNumber, newNumber);
            } catch (const enterpriseRenumbering::Unfinished&) {
                // Decided, this change has given the register the new number already, and the rest
                // follows at the next attempt; an earlier change left unfinished may stop this one
                // before it begins. The grid shows what the register holds.
                showAgain(newNumber, oldNumber);
                // The setting is saved before rethrowing, so a partial renumbering is recorded
                // too; the rethrow lets the error be shown.
                settings::save(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("1"));
                throw;
            }
            showAgain(newNumber);
        }
        settings::save(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("1"));
    });
}

void frmXGDWWBH::Command3_Click()
{
    trapped([this] {
        billingControl::ensureYearFile(programData(), session().workMonth.year());
        const QString number = rs().value(QStringLiteral("DanWeiBianHao")).toString();
        if (!ui::askYesNo(QStringLiteral("删除单位编号为 %1 记录").arg(number), QStringLiteral("删除记录"), this))
            return;
        enterpriseRenumbering::removeData(*conn_, number);
    });
}

void frmXGDWWBH::Command2_Click()
{
    close();
}

bool frmXGDWWBH::Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift)
{
    // Esc is not one of this window's keys.
    return navigation::runKey(navigation::barMoves(this), keyCode, shift);
}

void frmXGDWWBH::Form_Resize()
{
    try {
        // The bar keeps its height, moves to the bottom and spans the full width; the grid takes
        // what is left, floored at zero. For example, 400 px high with a 20 px bar and px(30) of 2
        // gives a 378 px grid.
        const int strip = picStatBox->height();
        picStatBox->setGeometry(0, height() - strip, width(), strip);
        grdDataGrid->resize(grdDataGrid->width(), qMax(0, height() - ui::px(30) - strip));
        navigation::fitRecordBar(this, 1500, lblStatus, cmdNext, cmdLast);
    } catch (const std::exception&) {
        // A resize that cannot lay the window out leaves it as it was.
        platform::warnDropped("renumbering window: laying out after a resize");
    }
}

void frmXGDWWBH::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    Form_Resize();
}

void frmXGDWWBH::Form_Unload()
{
    // Every stacked override cursor is removed so the question does not appear under a busy
    // cursor.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // The question is asked on every close, whether or not a renumbering was made.
    if (ui::askYesNo(QStringLiteral("是否已经修改了单位编号？"), QString::fromUtf8(ui::appTitle), this))
        ui::inform(QStringLiteral("请调用系统管理中的单位污染物管理菜单，重新创建数据库！"), this);
}
