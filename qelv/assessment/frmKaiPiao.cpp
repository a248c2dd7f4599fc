/*
 * A non-modal window for entering each month's discharge figures and billing control, built from
 * three linked views. The enterprises and their pollutant assignments come from one parent/child
 * recordset pair; each move in the parent reopens that enterprise's billing-control row, and each
 * move in the child opens the assignment's table in the work month's data file. Both move handlers
 * first write any pending edit, because they replace the recordset it belongs to. Clicks on button
 * columns of the month grid compute the fee from the pollutant's formula, toggle a yes/no flag or
 * open the list of special equivalents. The copy buttons replace the month's file and rebind
 * everything through RefreshMonthRow.
 */
#include "qelv/assessment/frmKaiPiao.h"

#include "qelv/assessment/fee_list.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/files/files.h"
#include "platform/settings/settings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/field_text.h"
#include "platform/ui/twips.h"
#include "qelv/assessment/discharge_tables.h"
#include "qelv/assessment/formula.h"
#include "qelv/assessment/formula_tokens.h"
#include "qelv/core/error_sink.h"
#include "qelv/core/frmCJSJK.h"
#include "qelv/core/navigation.h"
#include "qelv/core/status_panels.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/late_fee_ledger.h"
#include "qelv/domain/lookup_indexes.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <exception>
#include <future>

namespace {

// Layout is in twips. statusTop is clientHeight less barHeight (7005 − 300 = 6705), so the status
// bar sits on the window's bottom edge.
constexpr int clientWidth = 10440;
constexpr int clientHeight = 7005;
constexpr int barHeight = 300;
constexpr int statusTop = 6705;
// Minimum widths of the five status panels, in twips; the last one holds the clock.
const int panelWidths[] = {1200, 2400, 2800, 2600, 1440};

// Month-table columns are matched by these captions: the fee and yes/no captions by exact
// equality, the equivalent mark as a substring of the caption.
const char* const feeCaption = "收费金额";
const char* const yesNoCaption = "是否单独列为收费项目";
const char* const equivalentMark = "当量";

QPushButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, int left, int top)
{
    return ui::pictureButton(parent, name, picture, left, top, barHeight);
}

// Command buttons are 2640 twips wide, as wide as DataGrid3 at the same left edge, so they line up
// under the billing grid.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top)
{
    return ui::commandButton(parent, name, left, top, 2640, 375, caption);
}

QString titled(const char* text)
{
    return QString::fromUtf8(text);
}

// An empty recordset, or one before its first or after its last record, gives false.
bool onRow(const db::Recordset& rs)
{
    return !rs.isBOF() && !rs.isEOF() && rs.currentIndex() >= 0;
}

QString monthFilePath(const QDate& month)
{
    return files::dataFile(dataFiles::monthData(month));
}

} // namespace

// Every control and model is created before Form_Load runs, because the load binds models to grids
// and its moves fire the handlers that use them. The enterprise and assignment grids are
// read-only; the billing and month grids are edited in place.
frmKaiPiao::frmKaiPiao(QWidget* owner)
    : Form(owner)
{
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(QStringLiteral("排污数据录入"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setSizeGripEnabled(true);
    ui::clientSizeTwips(this, clientWidth, clientHeight);

    Frame2 = ui::control<QGroupBox>(this, "Frame2", 60, 0, 10320, 3000, QStringLiteral("排污单位及排放污染物"));
    ui::control<QLabel>(Frame2, "DataGrid1Caption", 120, 240, 3600, 255, QStringLiteral("排污单位"));
    DataGrid1 = ui::control<ui::DataGrid>(Frame2, "DataGrid1", 120, 495, 3600, 2040);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Shows two fields of the dw table; the model is bound to the parent recordset in Form_Load.
    enterpriseModel_ = new ui::RecordsetModel(this);
    enterpriseModel_->setColumns({{QStringLiteral("DanWeiBianHao"), QStringLiteral("单位编号"), 1000},
                                  {QStringLiteral("DanWeiQuangCheng"), QStringLiteral("单位全称 "), 2200}});
    Command4 = pictureButton(Frame2, "Command4", QStyle::SP_MediaSkipBackward, 120, 2595);
    Command3 = pictureButton(Frame2, "Command3", QStyle::SP_MediaSeekBackward, 465, 2595);
    // Label1 shows the current enterprise's full name; adoPrimaryRS_MoveComplete sets it.
    Label1 = ui::control<QLabel>(Frame2, "Label1", 870, 2595, 2100, barHeight);
    Command2 = pictureButton(Frame2, "Command2", QStyle::SP_MediaSeekForward, 3030, 2595);
    Command1 = pictureButton(Frame2, "Command1", QStyle::SP_MediaSkipForward, 3375, 2595);

    ui::control<QLabel>(Frame2, "grdDataGridCaption", 3840, 240, 3600, 255, QStringLiteral("单位污染物"));
    grdDataGrid = ui::control<ui::DataGrid>(Frame2, "grdDataGrid", 3840, 495, 3600, 2400);
    grdDataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    assignmentModel_ = new ui::RecordsetModel(this);
    assignmentModel_->setColumns({{QStringLiteral("WuRanWuBianHao"), QStringLiteral("污染物编号"), 1000},
                                  {QStringLiteral("WuRanWuMingCheng"), QStringLiteral("污染物名称 "), 1600},
                                  {QStringLiteral("PaiWuKou"), QStringLiteral("排污口"), 700}});

    ui::control<QLabel>(Frame2, "DataGrid3Caption", 7560, 240, 2640, 255, QStringLiteral("开票控制"));
    DataGrid3 = ui::control<ui::DataGrid>(Frame2, "DataGrid3", 7560, 495, 2640, 900);
    // No columns are set here, because the billing query's field names depend on the work month;
    // bindBillingGrid sets them each time the row is opened.
    billingModel_ = new ui::RecordsetModel(this);
    billingModel_->setErrorHandler([this](const std::exception& e) { ui::showError(e, this); });

    Command5 = button(Frame2, "Command5", QStringLiteral("复制指定月份数据"), 7560, 1500);
    Command6 = button(Frame2, "Command6", QStringLiteral("复制最新数据"), 7560, 1965);
    Command7 = button(Frame2, "Command7", QStringLiteral("打印开票单位数据"), 7560, 2430);

    Frame1 = ui::control<QGroupBox>(this, "Frame1", 60, 3060, 10320, 3300, QStringLiteral("排污数据"));
    // The assignment record bar has a parent widget of its own so that Form_Resize can widen it as
    // a whole.
    picStatBox = new QWidget(Frame1);
    picStatBox->setObjectName(QStringLiteral("picStatBox"));
    ui::placeTwips(picStatBox, 120, 240, 10080, barHeight);
    cmdFirst = pictureButton(picStatBox, "cmdFirst", QStyle::SP_MediaSkipBackward, 0, 0);
    cmdPrevious = pictureButton(picStatBox, "cmdPrevious", QStyle::SP_MediaSeekBackward, 345, 0);
    lblStatus = ui::control<QLabel>(picStatBox, "lblStatus", 690, 0, 8400, barHeight);
    cmdNext = pictureButton(picStatBox, "cmdNext", QStyle::SP_MediaSeekForward, 9100, 0);
    cmdLast = pictureButton(picStatBox, "cmdLast", QStyle::SP_MediaSkipForward, 9440, 0);
    DataGrid2 = ui::control<ui::DataGrid>(Frame1, "DataGrid2", 120, 600, 10080, 1000);
    monthModel_ = new ui::RecordsetModel(this);
    monthModel_->setErrorHandler([this](const std::exception& e) { ui::showError(e, this); });
    // Key presses on the month grid pass through eventFilter, so the arrow and page keys can move
    // the records while the grid keeps focus.
    DataGrid2->installEventFilter(this);

    // The special-equivalents list stays hidden until an equivalent column's button is clicked.
    // PickEquivalent copies its fourth column, the value, into the cell.
    ListView1 = new QTreeWidget(Frame1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ui::placeTwips(ListView1, 120, 1680, 10080, 1500);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("当量编号"), QStringLiteral("当量名称"), QStringLiteral("当量级别"),
                                QStringLiteral("当量值"), QStringLiteral("当量类型")});
    ListView1->hide();

    Command8 = pictureButton(this, "Command8", QStyle::SP_DialogCloseButton, 10035, 6390);

    sbStatusBar = new QStatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar->setSizeGripEnabled(false);
    ui::placeTwips(sbStatusBar, 0, statusTop, clientWidth, barHeight);
    // The first four panels stretch with the bar (factor 1); the fifth keeps its width. panels_ is
    // indexed from 0, while panelText takes numbers from 1.
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel(sbStatusBar);
        panel->setObjectName(QStringLiteral("sbStatusBarPanel%1").arg(i + 1));
        panel->setMinimumWidth(ui::px(panelWidths[i]));
        sbStatusBar->addPermanentWidget(panel, i == 4 ? 0 : 1);
        panels_ << panel;
    }
    panels_[0]->setText(QStringLiteral("状态"));
    clock_ = new QTimer(this);
    connect(clock_, &QTimer::timeout, this,
            [this] { panels_[4]->setText(QTime::currentTime().toString(QStringLiteral("HH:mm"))); });
    // The clock ticks every second but shows only hours and minutes. The line below fills it at
    // once, so the panel is not blank for the first second.
    clock_->start(1000);
    panels_[4]->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));

    for (auto [b, slot] :
         {std::pair{Command1, &frmKaiPiao::Command1_Click}, std::pair{Command2, &frmKaiPiao::Command2_Click},
          std::pair{Command3, &frmKaiPiao::Command3_Click}, std::pair{Command4, &frmKaiPiao::Command4_Click},
          std::pair{cmdFirst, &frmKaiPiao::cmdFirst_Click}, std::pair{cmdPrevious, &frmKaiPiao::cmdPrevious_Click},
          std::pair{cmdNext, &frmKaiPiao::cmdNext_Click}, std::pair{cmdLast, &frmKaiPiao::cmdLast_Click},
          std::pair{Command5, &frmKaiPiao::Command5_Click}, std::pair{Command6, &frmKaiPiao::Command6_Click},
          std::pair{Command7, &frmKaiPiao::Command7_Click}, std::pair{Command8, &frmKaiPiao::Command8_Click}})
        connect(b, &QPushButton::clicked, this, slot);
    // The grids report the clicked or edited column index; the handlers read captions through
    // monthModel_ to decide what the column is.
    connect(DataGrid2, &ui::DataGrid::buttonClick, this, &frmKaiPiao::ComputeFeeOrToggle);
    connect(DataGrid2, &ui::DataGrid::afterColUpdate, this, &frmKaiPiao::RecalcAfterEdit);
    connect(DataGrid3, &ui::DataGrid::buttonClick, this, &frmKaiPiao::ToggleMonthFlag);
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { PickEquivalent(); });

    ui::centreOnOwner(this);
    Form_Load();
}

// The models are Qt children of this window and are destroyed only after the recordset members are
// gone. Detaching them first means no grid or model is left holding a recordset that has already
// been freed.
frmKaiPiao::~frmKaiPiao()
{
    unloadOnce();
    for (ui::DataGrid* g : {DataGrid1, grdDataGrid, DataGrid2, DataGrid3})
        g->setRecordsetModel(nullptr);
    for (ui::RecordsetModel* m : {enterpriseModel_, assignmentModel_, billingModel_, monthModel_})
        m->setRecordset(nullptr);
}

// Example: panelText(1) reads panels_[0]. A number outside 1 to 5 gets a null pointer from value()
// and returns an empty string.
QString frmKaiPiao::panelText(int panel) const
{
    return panels_.value(panel - 1) ? panels_[panel - 1]->text() : QString();
}

// Any exception stops the rest of the load and is shown. In that case later steps, such as binding
// the grids, do not happen, and the move handlers stay inert because gridsBound_ is still false.
void frmKaiPiao::Form_Load()
{
    try {
        {
            // The inner block closes the equivalents file as soon as the list is filled.
            db::Connection dl(db::DataFile{QString::fromLatin1(dataFiles::specialEquivalents)});
            auto rs = dl.openRecordset(QStringLiteral("select * from dl"), {}, db::LockType::ReadOnly);
            for (; !rs->isEOF(); rs->moveNext()) {
                QStringList texts;
                // The first five fields map to the list's five columns in order.
                for (int f = 0; f < 5; ++f) {
                    const QVariant v = rs->value(f);
                    // A list item's text cannot be Null: such a row ends the load here.
                    if (v.isNull())
                        throw platform::Error(QStringLiteral("无效使用 Null"));
                    texts << ui::fieldText(v);
                }
                new QTreeWidgetItem(ListView1, texts);
            }
        }

        // A ModifyDataGS of "1" or "2" only informs; the setting is not cleared here, so the
        // notice returns at every load.
        const QString gs = settings::get(QStringLiteral("ModifyDataGS"), QStringLiteral("0"));
        if (gs == QLatin1String("1"))
            ui::inform(QStringLiteral("添加了新的污染物，请重新创建数据库！然后复制最新数据！"), this);
        else if (gs == QLatin1String("2"))
            ui::inform(QStringLiteral("修改了污染物公司，必须重新创建数据库！然后复制最新数据！"), this);

        // When ModifyDataDWWRW is "1", the user may choose to copy the template over the work
        // month's file. The flag is reset to "0" whichever answer is given.
        if (settings::get(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("0")) == QLatin1String("1")) {
            if (ui::askYesNo(QStringLiteral("单位污染物已修改过，是否自动复制最新数据！"),
                             QString::fromUtf8(ui::appTitle), this))
                files::copy(files::dataFile(QString::fromLatin1(dataFiles::dischargeTemplate)),
                            monthFilePath(session().workMonth));
            settings::save(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("0"));
        }

        // The billing file of the work month's year must exist before RefreshMonthRow opens it.
        billingControl::ensureYearFile(session().workMonth.year());

        // Held in a member for the window's life, because pair_ reads both recordsets through this
        // connection.
        conn_ = std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
        lookupIndexes::ensure(*conn_);
        // Enterprises and their pollutant assignments are related on DanWeiBianHao, each list
        // sorted by its own number.
        pair_ = std::make_unique<db::RelatedRecordsets>(
            *conn_,
            db::Relation{.parentSql = QStringLiteral("select * from dw Order By DanWeiBianHao"),
                         .childSql = QStringLiteral("select * from dwwrw Order By WuRanWuBianHao"),
                         .parentKey = QStringLiteral("DanWeiBianHao"),
                         .childKey = QStringLiteral("DanWeiBianHao")});
        pair_->setErrorHandler([this](const std::exception& e) { ui::showError(e, this); });
        connect(&pair_->parent(), &db::Recordset::moveComplete, this, [this] { adoPrimaryRS_MoveComplete(); });
        connect(&pair_->child(), &db::Recordset::moveComplete, this, [this] { ad_MoveComplete(); });
        enterpriseModel_->setRecordset(&pair_->parent());
        DataGrid1->setRecordsetModel(enterpriseModel_);

        // With no enterprises, only DataGrid1 is bound and gridsBound_ stays false, so nothing
        // else loads.
        if (pair_->parent().recordCount() == 0) {
            ui::inform(QStringLiteral("请初始化软件!"), this);
        } else {
            // RefreshMonthRow runs before moveFirst because it sets gridsBound_ and opens
            // billingConn_. Without it, the move-complete handler fired by moveFirst would return
            // at once and the billing grid would stay empty.
            RefreshMonthRow();
            pair_->parent().moveFirst();
        }

        statusPanels::showSession(session(), panels_[1], panels_[2], panels_[3]);
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

// --- binding -------------------------------------------------------------------------------------

void frmKaiPiao::RefreshMonthRow()
{
    // Also called after a month file is replaced, to rebind every grid from scratch.
    try {
        if (!pair_ || pair_->parent().recordCount() == 0)
            return;
        assignmentModel_->setRecordset(&pair_->child());
        grdDataGrid->setRecordsetModel(assignmentModel_);
        gridsBound_ = true;
        // Moving to the first assignment fires ad_MoveComplete, which is what loads the month
        // grid.
        if (pair_->child().recordCount() > 0)
            pair_->child().moveFirst();

        // The model lets go of the recordset, and the recordset is freed, before the connection it
        // came from is replaced on the next line.
        billingModel_->setRecordset(nullptr);
        billingRs_.reset();
        billingConn_ = std::make_unique<db::Connection>(db::DataFile{dataFiles::billing(session().workMonth.year())});
        lookupIndexes::ensure(*billingConn_);
        const db::Recordset& enterprises = pair_->parent();
        // When the enterprise list is not on a row, the query is run with an empty number.
        openBillingRow(onRow(enterprises) ? ui::fieldText(enterprises.value(QStringLiteral("DanWeiBianHao")))
                                          : QString());
        // 1600 is only the remark's first width; when all four fields are present, the fitting in
        // bindBillingGrid replaces it.
        bindBillingGrid(1600);
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

// Example: with a work month of 3, the query reads M3 as [3月], M3N as [几个月] and M3B as [3月注释]. A
// missing row is only requeried when ensureRow returns true.
void frmKaiPiao::openBillingRow(const QString& number)
{
    billingModel_->setRecordset(nullptr);
    billingRs_.reset();
    const QString m = QString::number(session().workMonth.month());
    // Only the month's number, which the program makes, is spliced; the enterprise's is bound.
    const QString sql = QStringLiteral("Select DanWeiBianHao as 单位编号, M%1 AS [%1月],M%1N AS [几个月], M%1B AS "
                                       "[%1月注释] FROM KPKZK where DanWeiBianHao=?")
                            .arg(m);
    billingRs_ = billingConn_->openRecordset(sql, {number}, db::LockType::Optimistic);
    if (billingRs_->recordCount() == 0 && billingControl::ensureRow(*billingConn_, number))
        billingRs_->requery();
}

void frmKaiPiao::bindBillingGrid(int remarkWidth)
{
    QList<ui::GridColumn> columns;
    const QList<int> widths = {0, 500, 600, remarkWidth};
    // At most four columns are taken, and fewer if the query has fewer fields.
    for (int i = 0; i < billingRs_->fieldCount() && i < widths.size(); ++i)
        columns << ui::GridColumn{billingRs_->fieldName(i), billingRs_->fieldName(i), widths[i]};
    billingModel_->setColumns(columns);
    billingModel_->setRecordset(billingRs_.get());
    DataGrid3->setRecordsetModel(billingModel_);
    DataGrid3->setColumnHidden(0, true);
    // Column 1, the month flag, is a button column whose click goes to ToggleMonthFlag.
    DataGrid3->setButtonColumns({1});
    // The grid is narrower than the three columns as designed: the month flag and the months covered
    // keep their widths, widened to their headings, and the remark takes what is left, so that all
    // three show without scrolling.
    if (columns.size() == widths.size()) {
        // Example: headings of 420 and 700 twips give the flag 500 and the month count 700. With a
        // cell area of 2400 twips, the remark gets about 1200 of the rest, subject to pixel
        // rounding, and never less than its heading.
        auto heading = [this](int column) { return static_cast<int>(std::ceil(DataGrid3->headingWidthTwips(column))); };
        int used = 0;
        for (int i = 1; i < 3; ++i) {
            columns[i].widthTwips = std::max(columns[i].widthTwips, heading(i));
            used += ui::px(columns[i].widthTwips);
        }
        const int rest = static_cast<int>(std::floor(DataGrid3->cellsWidthTwips() - ui::twips(used)));
        columns[3].widthTwips = std::max(rest, heading(3));
        billingModel_->setColumns(columns);
    }
}

// Runs after every move of the enterprise recordset. It does nothing before RefreshMonthRow has
// bound the grids, and nothing off a row.
void frmKaiPiao::adoPrimaryRS_MoveComplete()
{
    if (!gridsBound_ || !pair_)
        return;
    const db::Recordset& enterprises = pair_->parent();
    if (!onRow(enterprises))
        return;
    try {
        // The previous enterprise's billing edit must be written here, because openBillingRow
        // replaces billingRs_.
        writePendingBillingRow();
        const QString number = ui::fieldText(enterprises.value(QStringLiteral("DanWeiBianHao")));
        if (!billingConn_)
            throw db::Error(QString::fromUtf8(db::messages::closed));
        // An enterprise shown for the first time in the year gets its billing row and its ledger, one
        // commit on each of two files. Each commit waits on the disk several times, so the ledger is
        // made on a thread of its own while the billing row is written here; the move ends only when
        // both are on disk. Nothing else uses the ledger connection meanwhile.
        std::future<bool> ledger;
        // The name and the ledger are handled only when absolutePosition is positive.
        if (enterprises.absolutePosition() > 0) {
            Label1->setText(ui::fieldText(enterprises.value(QStringLiteral("DanWeiQuangCheng"))));
            // Opened on first need and reused for later enterprises.
            if (!ledgerConn_)
                ledgerConn_ =
                    std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
            // The existence check runs on this thread. Only ensure runs on the other thread, which
            // gets a raw pointer to the connection and a copy of the number.
            if (!lateFeeLedger::exists(*ledgerConn_, number))
                ledger = std::async(std::launch::async, [ledgers = ledgerConn_.get(), number] {
                    return lateFeeLedger::ensure(*ledgers, number);
                });
        }
        // The billing failure is held back rather than thrown, so the ledger thread is waited on
        // and its own error shown first. The billing error is rethrown afterwards, which skips the
        // binding.
        std::exception_ptr billingFailure;
        try {
            openBillingRow(number);
        } catch (...) {
            billingFailure = std::current_exception();
        }
        if (ledger.valid()) {
            try {
                ledger.get();
            } catch (const std::exception& e) {
                ui::showError(e, this);
            }
        }
        if (billingFailure)
            std::rethrow_exception(billingFailure);
        bindBillingGrid(2600);
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

// Runs after every move of the assignment recordset. The pending month row is written first,
// because monthRs_ is about to be replaced.
void frmKaiPiao::ad_MoveComplete()
{
    if (!gridsBound_ || !pair_)
        return;
    try {
        writePendingMonthRow();
        const db::Recordset& enterprises = pair_->parent();
        const db::Recordset& ad = pair_->child();
        if (enterprises.isBOF() || enterprises.isEOF())
            return;
        // With no month file on disk, or the enterprise list off a row, the grid is left as it
        // was.
        if (!files::exists(monthFilePath(session().workMonth)))
            return;
        // The month connection is opened for the work month on first need and reused for later
        // moves.
        if (!monthConn_)
            monthConn_ = std::make_unique<db::Connection>(db::DataFile{dataFiles::monthData(session().workMonth)});
        if (enterprises.absolutePosition() > 0 && ad.absolutePosition() > 0)
            lblStatus->setText(QStringLiteral("  污染物: ") +
                               ui::fieldText(enterprises.value(QStringLiteral("DanWeiQuangCheng"))) +
                               QStringLiteral("->") + ui::fieldText(ad.value(QStringLiteral("WuRanWuMingCheng"))));
        clearMonthGrid();
        // An enterprise with no assignments leaves the month grid with no model at all.
        if (!onRow(ad)) {
            unbindMonthGrid();
            return;
        }
        // The table is keyed by enterprise, pollutant and outlet; discharge::tableName builds its
        // name from those three.
        const discharge::Assignment assignment{ui::fieldText(ad.value(QStringLiteral("DanWeiBianHao"))),
                                               ui::fieldText(ad.value(QStringLiteral("WuRanWuBianHao"))),
                                               ui::fieldText(ad.value(QStringLiteral("PaiWuKou")))};
        if (!wrwConn_)
            wrwConn_ = std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::pollutants)});
        // An assignment made after the month's file was copied gets its table now, once; a table that
        // cannot be made or opened is said, and the grid shows nothing rather than another row.
        if (discharge::ensureTable(*monthConn_, *wrwConn_, assignment)) {
            frmCJSJK notice(this);
            notice.exec();
        }
        // The table name comes from field values, so it is quoted as an identifier.
        monthRs_ = monthConn_->openRecordset(
            QStringLiteral("select * from %1").arg(db::quoteIdentifier(discharge::tableName(assignment))), {},
            db::LockType::Optimistic);
        bindMonthGrid();
    } catch (const std::exception& e) {
        // A pending row that could not be written stays shown; a table that could not be made or
        // opened shows nothing.
        if (!monthRs_)
            unbindMonthGrid();
        ui::showError(e, this);
    }
}

// Every field becomes a 1300-twip column captioned with its own name; monthCaption and the fee
// formula rely on caption equal to field name. Columns whose caption contains the equivalent mark,
// plus the fee and yes/no columns, become button columns.
void frmKaiPiao::bindMonthGrid()
{
    QList<ui::GridColumn> columns;
    QList<int> buttons;
    const QString yesNo = titled(yesNoCaption);
    for (int i = 0; i < monthRs_->fieldCount(); ++i) {
        const QString name = monthRs_->fieldName(i);
        ui::GridColumn c{name, name, 1300};
        // Money shows its fen: a fee of 84 reads "84.00", a figure not yet entered "0.00".
        if (monthRs_->fieldType(i) == db::ColumnType::Currency)
            c.format = QStringLiteral("0.00");
        if (name == yesNo) {
            c.widthTwips = 1900;
            c.trueText = QStringLiteral("是");
            c.falseText = QStringLiteral("否");
        }
        if (name.contains(titled(equivalentMark), Qt::CaseInsensitive) || name == titled(feeCaption) || name == yesNo)
            buttons << i;
        columns << c;
    }
    monthModel_->setColumns(columns);
    monthModel_->setRecordset(monthRs_.get());
    // The view is rebound only when it is not already on monthModel_; clearMonthGrid keeps the
    // model in place between assignments.
    if (DataGrid2->recordsetModel() != monthModel_)
        DataGrid2->setRecordsetModel(monthModel_);
    DataGrid2->setButtonColumns(buttons);
    DataGrid2->viewport()->update();
}

// From one assignment to the next the grid stays on its model and only the model's recordset
// changes: taking a view off its model and back costs more than the rest of a move.
void frmKaiPiao::clearMonthGrid()
{
    // A half-typed cell is dropped, not written. The model is detached before the recordset it
    // reads is freed.
    DataGrid2->discardEdit();
    monthModel_->setRecordset(nullptr);
    monthRs_.reset();
}

// Used when there is no table to show, so the grid drops its model as well.
void frmKaiPiao::unbindMonthGrid()
{
    clearMonthGrid();
    if (DataGrid2->recordsetModel())
        DataGrid2->setRecordsetModel(nullptr);
}

// The grid's cell edit is pushed into the recordset first, so update() writes it. Errors go to the
// caller.
void frmKaiPiao::writePendingMonthRow()
{
    DataGrid2->commitEdit();
    if (monthRs_ && monthRs_->editMode() != db::EditMode::None)
        monthRs_->update();
}

// Same order as writePendingMonthRow, for the billing row.
void frmKaiPiao::writePendingBillingRow()
{
    DataGrid3->commitEdit();
    if (billingRs_ && billingRs_->editMode() != db::EditMode::None)
        billingRs_->update();
}

// --- navigation ----------------------------------------------------------------------------------

void frmKaiPiao::navigate(db::Recordset* rs, void (*move)(db::Recordset&))
{
    if (!rs)
        return;
    try {
        move(*rs);
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
    DataGrid2->setFocus();
}

void frmKaiPiao::Command1_Click()
{
    navigate(enterprises(), [](db::Recordset& rs) { rs.moveLast(); });
}

void frmKaiPiao::Command2_Click()
{
    navigate(enterprises(), navigation::moveNextOrBeep);
}

void frmKaiPiao::Command3_Click()
{
    navigate(enterprises(), navigation::movePreviousOrBeep);
}

void frmKaiPiao::Command4_Click()
{
    navigate(enterprises(), [](db::Recordset& rs) { rs.moveFirst(); });
}

void frmKaiPiao::cmdFirst_Click()
{
    navigate(assignments(), [](db::Recordset& rs) { rs.moveFirst(); });
}

void frmKaiPiao::cmdPrevious_Click()
{
    navigate(assignments(), navigation::movePreviousOrBeep);
}

void frmKaiPiao::cmdNext_Click()
{
    navigate(assignments(), navigation::moveNextOrBeep);
}

void frmKaiPiao::cmdLast_Click()
{
    navigate(assignments(), [](db::Recordset& rs) { rs.moveLast(); });
}

bool frmKaiPiao::Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift)
{
    // Esc is not one of this window's keys.
    return navigation::runKey(navigation::barMoves(this), keyCode, shift);
}

// Esc is accepted here so that the dialog's default Escape handling does not close the window.
void frmKaiPiao::keyPressEvent(QKeyEvent* event)
{
    // Only the window's own keys: a key that a control passed up is not the window's.
    if (QApplication::focusWidget() == this && Form_KeyDown(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    Form::keyPressEvent(event);
}

void frmKaiPiao::DataGrid2_KeyDown(int keyCode, Qt::KeyboardModifiers shift)
{
    // The arrows move through the assignments, the page keys through the enterprises.
    if (keyCode == Qt::Key_Up || keyCode == Qt::Key_Down)
        navigation::runKey(navigation::barMoves(this), keyCode, shift);
    else if (keyCode == Qt::Key_PageUp || keyCode == Qt::Key_PageDown)
        navigation::runKey({.first = [this] { Command4_Click(); },
                            .previous = [this] { Command3_Click(); },
                            .next = [this] { Command2_Click(); },
                            .last = [this] { Command1_Click(); }},
                           keyCode, shift);
}

// The key is always passed on after DataGrid2_KeyDown, so the grid still handles it as well.
bool frmKaiPiao::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DataGrid2 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        DataGrid2_KeyDown(key->key(), key->modifiers());
    }
    return Form::eventFilter(watched, event);
}

// --- fee entry -----------------------------------------------------------------------------------

QString frmKaiPiao::monthCaption(int column) const
{
    return monthModel_->headerData(column, Qt::Horizontal).toString();
}

// Returns the first column captioned with the fee caption, or -1 when the table has none.
int frmKaiPiao::feeColumn() const
{
    for (int i = 0; i < monthModel_->columnCount(); ++i)
        if (monthCaption(i) == titled(feeCaption))
            return i;
    return -1;
}

// Also called by RecalcAfterEdit with the fee column. Equivalent columns are tested first, so any
// caption containing the mark opens the list.
void frmKaiPiao::ComputeFeeOrToggle(int column)
{
    try {
        const QString caption = monthCaption(column);
        if (caption.contains(titled(equivalentMark))) {
            ListView1->show();
            ListView1->raise();
            ListView1->setFocus();
            pickColumn_ = column;
        } else if (caption == titled(feeCaption)) {
            computeFee(column);
        } else {
            // The only remaining button column is the yes/no one. A cell showing "否" becomes true,
            // and anything else becomes false. The cell edit is committed first so that it cannot
            // overwrite the new value afterwards.
            const int field = monthModel_->fieldOf(column);
            if (!monthRs_ || field < 0)
                throw db::Error(QString::fromUtf8(db::messages::noCurrentRecord));
            const bool wasNo = DataGrid2->text(column) == QStringLiteral("否");
            DataGrid2->commitEdit();
            monthRs_->setValue(field, wasNo);
        }
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

// Each variable of the pollutant's formula is resolved to the current row's value in the first
// column with that caption; a name with no such column resolves to nothing. When formulaFee gives
// no result, the cell is left unchanged.
void frmKaiPiao::computeFee(int column)
{
    if (!pair_ || !onRow(pair_->child()))
        throw db::Error(QString::fromUtf8(db::messages::noCurrentRecord));
    const QString pollutant = ui::fieldText(pair_->child().value(QStringLiteral("WuRanWuBianHao")));
    if (!wrwConn_)
        wrwConn_ = std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::pollutants)});
    const std::optional<double> fee = formulaFee(
        readFormulaTokens(*wrwConn_, pollutant),
        [this](const QString& variable) -> std::optional<double> {
            for (int i = 0; i < monthModel_->columnCount(); ++i)
                if (monthCaption(i) == variable)
                    // The figure as stored, not as the cell shows it to two decimals.
                    return convert::toDouble(DataGrid2->valueText(i));
            return std::nullopt;
        },
        messageBoxSink(this));
    if (!fee)
        return;
    bool belowZero = false;
    // storedFee reports a negative result through belowZero, and the user is told the computed
    // figure. Example: a result of −3.5 is reported as "-3.50".
    DataGrid2->setText(column, storedFee(*fee, &belowZero));
    if (belowZero)
        ui::inform(QStringLiteral("收费金额算得 %1，小于零，按 0.00 计。").arg(convert::format0_00(*fee)), this);
}

// Only edits to a column left of the fee column count as inputs. Example: with the fee in column
// 5, an edit in column 3 recomputes it, while an edit in column 5 or 6 does nothing. A recompute
// also marks the billing flag and the months count (billing columns 1 and 2) as 1.
void frmKaiPiao::RecalcAfterEdit(int column)
{
    try {
        const int fee = feeColumn();
        if (fee < 0)
            throw db::Error(QStringLiteral("找不到列“%1”。").arg(titled(feeCaption)));
        if (column >= fee)
            return;
        ComputeFeeOrToggle(fee);
        DataGrid3->setText(1, QStringLiteral("1"));
        DataGrid3->setText(2, QStringLiteral("1"));
        DataGrid3->viewport()->update();
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

// Only a numeric zero turns into "1"; anything else, including empty or non-numeric text, becomes
// "0". Example: "0" gives "1", "1" gives "0", "" gives "0".
void frmKaiPiao::ToggleMonthFlag(int column)
{
    try {
        const QString text = DataGrid3->text(column);
        const bool zero = convert::isNumeric(text) && convert::toDouble(text) == 0;
        DataGrid3->setText(column, zero ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

// pickColumn_ is set when ComputeFeeOrToggle shows the list, which is the only place the list is
// shown. The picked value then goes through RecalcAfterEdit, so the fee follows it.
void frmKaiPiao::PickEquivalent()
{
    try {
        const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
        if (selected.isEmpty())
            throw platform::Error(QStringLiteral("对象变量或 With 块变量未设置"));
        ListView1->hide();
        DataGrid2->setText(pickColumn_, selected.first()->text(3));
        RecalcAfterEdit(pickColumn_);
        DataGrid2->setFocus();
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

// --- month files ---------------------------------------------------------------------------------

void frmKaiPiao::replaceMonthFile(const QString& from)
{
    // The figures about to be replaced are not written; the copy goes beside the month's file and
    // over it in one step, so a copy that fails leaves the month's file as it was.
    DataGrid2->discardEdit();
    if (monthRs_ && monthRs_->editMode() != db::EditMode::None)
        monthRs_->cancelUpdate();
    // Afterwards the month grid is dropped and every grid is rebound, so the copied file's table
    // is the one shown. The DWWRW flag is cleared because the copy brings in the latest data.
    db::copyDatabase(from, monthFilePath(session().workMonth));
    unbindMonthGrid();
    RefreshMonthRow();
    settings::save(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("0"));
}

void frmKaiPiao::Command5_Click()
{
    try {
        // An empty answer, including a cancelled box, does nothing. The work month itself is
        // refused, and a month with no file falls back to the template.
        const QString answer =
            ui::inputBox(QStringLiteral("输入年月，格式为YYYY-MM！"), QStringLiteral("输入年月"), QString(), this);
        if (answer.isEmpty())
            return;
        const QDate month = convert::toDate(answer);
        if (month.year() == session().workMonth.year() && month.month() == session().workMonth.month()) {
            ui::inform(QStringLiteral("输入的年月就是操作月份，不能复制到它自己！"), this);
            return;
        }
        const QString source = files::dataFile(dataFiles::monthData(month));
        replaceMonthFile(files::exists(source) ? source
                                               : files::dataFile(QString::fromLatin1(dataFiles::dischargeTemplate)));
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

// Pending edits are written first so the print reads stored figures. A write that fails is shown,
// and the print still runs.
void frmKaiPiao::Command7_Click()
{
    panels_[0]->setText(QStringLiteral("请稍等..."));
    try {
        writePendingMonthRow();
        writePendingBillingRow();
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
    // The run refuses a second print and the window's closing while it waits for the job.
    feeList::printFeeList(this, session().workMonth, {Command5, Command6, Command7, Command8});
    panels_[0]->setText(QStringLiteral("状态"));
}

void frmKaiPiao::Command6_Click()
{
    try {
        replaceMonthFile(files::dataFile(QString::fromLatin1(dataFiles::dischargeTemplate)));
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

void frmKaiPiao::Command8_Click()
{
    close();
}

// --- geometry and closing ------------------------------------------------------------------------

void frmKaiPiao::Form_Resize()
{
    // The bar stands in a frame of its own, which grows with it.
    if (const auto statusWidth = navigation::fitRecordBar(this, 2000, lblStatus, cmdNext, cmdLast))
        picStatBox->resize(ui::px(*statusWidth + 700 + 340 + 345), picStatBox->height());
}

void frmKaiPiao::resizeEvent(QResizeEvent* event)
{
    // The base class resizes first, so the bar is fitted to the new size.
    Form::resizeEvent(event);
    Form_Resize();
}

// Override cursors can be nested, so all of them are popped before closing. Edits are written only
// while a grid shows a row; a write error is shown, and the unload continues.
void frmKaiPiao::Form_Unload()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    try {
        if (DataGrid2->visibleRow() >= 0)
            writePendingMonthRow();
        if (DataGrid3->visibleRow() >= 0)
            writePendingBillingRow();
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}
