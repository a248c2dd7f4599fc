/*
 * The invoice run window. On the left is a list of the month's enterprises due for an invoice. On
 * the right is a read-only preview of the generated invoices: the KPDW header fields in boxes and
 * the MX lines in a grid, opened on demand by 显示发票. The toolbar generates invoices for all or for
 * the ticked enterprises, sets a list filter, and prints on continuous or single-sheet stationery.
 * Generating and printing both refuse while a print run is waiting for the printer. Printing asks
 * for the first and last invoice numbers, then plans under the month's print lock and hands
 * rendering, recording and committing to printRun.
 */
#include "qelv/invoicing/frmPJSCDY.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/files/files.h"
#include "platform/ui/controls.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/field_binding.h"
#include "platform/ui/recordset_model.h"
#include "platform/ui/twips.h"
#include "qelv/core/data_env.h"
#include "qelv/core/enterprise_list.h"
#include "qelv/core/error_sink.h"
#include "qelv/core/frmMsgBox.h"
#include "qelv/core/other_copy_wait.h"
#include "qelv/core/navigation.h"
#include "qelv/core/print_run.h"
#include "qelv/core/run_toolbar.h"
#include "qelv/core/status_panels.h"
#include "qelv/domain/amount_digits.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/generation_run.h"
#include "qelv/invoicing/FPForm.h"
#include "qelv/invoicing/due_enterprises.h"
#include "qelv/invoicing/frmFaPiaoGuoLv.h"
#include "qelv/invoicing/invoice_generator.h"
#include "qelv/invoicing/invoice_print_db.h"
#include "qelv/invoicing/invoice_print_run.h"
#include "qelv/invoicing/printed_invoices.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// In their order on the toolbar.
const runToolbar::Button toolButtons[] = {
    {"所有发票", "syfp", "生成所有发票"}, {"所选发票", "sxfp", "生成所选发票"},    {"设置过滤", "设置过滤", "设置过滤"},
    {"连续套打", "lxtd", "连续发票套打"}, {"单票套打", "flxtd", "非连续发票套打"}, {"退 出", "tc", "退出"},
};

// The preview's boxes: the KPDW column each shows, its label, and where box and label stand, the
// left counted from the preview's left edge.
struct PreviewBox {
    const char* column;
    const char* label;
    // labelRight puts the label just right of its box (年, 月 and 日 follow their numbers); otherwise
    // the label ends just left of the box.
    bool labelRight;
    double left, top, width;
};

// Read by index 0 to 8 in buildPreview; this order sets the names Text1 to Text9 and Label1 to
// Label9.
const PreviewBox previewBoxes[] = {
    {"缴款单位", "缴费单位：", false, 1080, 900, 3000},
    {"年", "年", true, 4200, 900, 600},
    {"月", "月", true, 5040, 900, 420},
    {"日", "日", true, 5700, 900, 420},
    {"大写合计", "合计金额(大写)：", false, 1920, 5280, 3600},
    {"小写合计", "￥", false, 5880, 5280, 1500},
    {"收款单位", "收费单位：", false, 1080, 5700, 1800},
    {"审核", "审核：", false, 3660, 5700, 1000},
    {"经办人", "经手人：", false, 5670, 5700, 1000},
};

// The list beside the preview, and the preview's left edge.
const double listWidth = 4560;
// The list starts at 60 and ends at 4620, which leaves 120 between it and the preview.
const double previewLeft = 4740;
// The window is at least this wide; wider when the invoice lines need it.
const double designedWidth = 13200;

// Given to the record bar together with the accessor for the preview recordset; it asks for 显示发票
// first.
const char* const noPreview = "还没有显示发票：请先按“显示发票”。";

} // namespace

// The record bar gets a callback rather than a recordset, because the preview recordset is made
// later by ShowGeneratedInvoices and replaced on each showing.
frmPJSCDY::frmPJSCDY(QWidget* owner)
    : Form(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      RecordBar(
          this, [this] { return adoPrimaryRS(); }, noPreview)
{
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(QStringLiteral("票据生成"));
    setModal(false);

    ListView1 = ui::control<QTreeWidget>(this, "ListView1", 60, 660, listWidth, 5520);
    enterpriseList::setUp(
        ListView1, {QStringLiteral("单位编号"), QStringLiteral("单位全称"), QStringLiteral("发票编号")}, {1000, 2300});

    Command1 = ui::control<QPushButton>(this, "Command1", 60, 6240, 1500, 375, QStringLiteral("显示发票"));
    connect(Command1, &QPushButton::clicked, this, &frmPJSCDY::Command1_Click);
    // The preview is built before the window is sized, because its grid decides the width; the
    // toolbar, progress bar and status bar are then laid out to that width.
    const double width = buildPreview();
    ui::clientSizeTwips(this, width, 7500);
    buildToolbar(width);

    ProgressBar1 = ui::control<QProgressBar>(this, "ProgressBar1", 60, 6720, width - 120, 255);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setVisible(false);

    sbStatusBar = statusPanels::make(this, 7080, width, panels, 1);

    // Last, so that every control it fills already exists.
    Form_Load();
}

frmPJSCDY::~frmPJSCDY()
{
    // binding_ and linesModel_ are children of the window and outlive preview_, which is destroyed
    // with the members after this body; detaching them first leaves them holding no recordset that
    // is gone.
    binding_->setRecordset(nullptr);
    linesModel_->setRecordset(nullptr);
}

void frmPJSCDY::buildToolbar(double width)
{
    Toolbar1 = runToolbar::make(this, width, toolButtons, [this](const QString& key) { Toolbar1_ButtonClick(key); });
}

double frmPJSCDY::buildPreview()
{
    binding_ = new ui::FieldBinding(this);
    for (int i = 0; i < 9; ++i) {
        const PreviewBox& b = previewBoxes[i];
        Text[i] = ui::control<QLineEdit>(this, "", previewLeft + b.left, b.top, b.width, 300);
        Text[i]->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        // What the print run records is what was generated: the preview shows it and takes no edit.
        Text[i]->setReadOnly(true);
        binding_->bind(Text[i], QString::fromUtf8(b.column));
        const QString caption = QString::fromUtf8(b.label);
        // The label is 210 wide per character. E.g. 合计金额(大写)： has 9 characters, so it is 1890 wide
        // and ends 15 left of its box at 1920, starting at 4740 + 1920 - 1890 - 15 = 4755.
        const double labelWidth = caption.size() * 210.0;
        const double labelLeft = previewLeft + (b.labelRight ? b.left + b.width + 15 : b.left - labelWidth - 15);
        auto* label = ui::control<QLabel>(this, "", labelLeft, b.top + 30, labelWidth, 255, caption);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    }

    linesModel_ = new ui::RecordsetModel(this);
    QList<ui::GridColumn> columns{{QStringLiteral("ID"), QStringLiteral("ID"), 450},
                                  {QStringLiteral("DanWeiBianHao"), QStringLiteral("DanWeiBianHao"), 900},
                                  {QStringLiteral("序号"), QStringLiteral("序号"), 450},
                                  {QStringLiteral("项目"), QStringLiteral("项目"), 2000}};
    // One narrow column for each amount digit, under the names amountDigits gives.
    for (const QString& c : amountDigits::columnNames())
        columns << ui::GridColumn{c, c, 330};
    linesModel_->setColumns(columns);
    // Errors the model raises while reading lines are shown in a message over this window.
    linesModel_->setErrorHandler([this](const std::exception& e) { ui::showError(e, this); });
    DataGrid1 = new ui::DataGrid(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setRecordsetModel(linesModel_);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every column of an invoice line, digit by digit, shows at once with its whole heading: each is
    // widened to its heading, and the grid to its columns.
    ui::placeTwips(DataGrid1, previewLeft, 1320, designedWidth - previewLeft - 60, 3840);
    double columnsWidth = 0;
    for (int i = 0; i < columns.size(); ++i) {
        // Each column keeps its designed width unless its heading needs more, rounded up to whole
        // twips.
        columns[i].widthTwips =
            std::max(columns[i].widthTwips, static_cast<int>(std::ceil(DataGrid1->headingWidthTwips(i))));
        // The twips-to-pixels-and-back conversion counts each column at the width it gets on
        // screen.
        columnsWidth += ui::twips(ui::px(columns[i].widthTwips));
    }
    linesModel_->setColumns(columns);
    // The grid needs its columns plus its own frame around the cells, measured as its current
    // width less its cells' width.
    const double gridWidth = columnsWidth + ui::twips(DataGrid1->width()) - DataGrid1->cellsWidthTwips();
    // Never narrower than 13200; e.g. a grid needing 9000 makes the window 4740 + 9000 + 60 =
    // 13800.
    const double width = std::max(designedWidth, previewLeft + gridWidth + 60);
    ui::placeTwips(DataGrid1, previewLeft, 1320, width - previewLeft - 60, 3840);

    auto navButton = [this](const char* name, const QString& caption, double left) {
        return ui::control<QPushButton>(this, name, left, 6240, 450, 375, caption);
    };
    cmdFirst = navButton("cmdFirst", QStringLiteral("|<"), previewLeft);
    cmdPrevious = navButton("cmdPrevious", QStringLiteral("<"), previewLeft + 450);
    lblStatus = ui::control<QLabel>(this, "lblStatus", previewLeft + 960, 6300, 3180, 255);
    // Next and last are placed from the right edge, so they follow a widened window, while first,
    // previous and the status label stay at the preview's left.
    cmdNext = navButton("cmdNext", QStringLiteral(">"), width - 960);
    cmdLast = navButton("cmdLast", QStringLiteral(">|"), width - 510);
    connectRecordBar();
    return width;
}

void frmPJSCDY::Form_Load()
{
    try {
        // If the month file cannot be made ready, the error is shown and the list and status
        // panels stay empty.
        invoicing::EnsureMonthFile(session().workMonth);
    } catch (const std::exception& e) {
        ui::showError(e, this);
        return;
    }
    // Without the year's billing file there is nothing to list.
    if (!files::exists(files::dataFile(dataFiles::billing(session().workMonth.year())))) {
        ui::inform(QStringLiteral("没有数据!"), this);
        return;
    }
    try {
        // The first listing has no filter.
        LoadDueEnterprises({});
    } catch (const std::exception& e) {
        ui::showError(e, this);
        return;
    }
    statusPanels::showSession(session(), panels[1], panels[2], panels[3]);
}

void frmPJSCDY::LoadDueEnterprises(const invoicing::ListCondition& filter)
{
    db::Connection enterprises(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
    db::Connection billing(db::DataFile{dataFiles::billing(session().workMonth.year())});
    QList<enterpriseList::Row> rows;
    for (const invoicing::DueEnterprise& d :
         invoicing::dueEnterprises(enterprises, billing, session().workMonth.month(), filter))
        rows << enterpriseList::Row{d.number, d.name, {d.invoiceNumber.toString()}};
    // ListedCount is what fill reports; GenerateInvoices reads that many rows back from the list.
    ListedCount = enterpriseList::fill(ListView1, rows);
}

void frmPJSCDY::ApplyListFilter()
{
    frmFaPiaoGuoLv dialog(session().workMonth.month(), this);
    dialog.exec();
    // 取消 or the close box leave the list as it was; 取消过滤 comes back accepted with an empty
    // condition and reloads the full list.
    if (!dialog.FilterAccepted)
        return;
    try {
        // dueEnterprises throws before the list is refilled, so a failing filter is reported and
        // the current list stays.
        LoadDueEnterprises(dialog.Filter);
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

void frmPJSCDY::Toolbar1_ButtonClick(const QString& key)
{
    // The keys are the second field of each toolButtons entry; an unknown key does nothing.
    if (key == QLatin1String("syfp"))
        GenerateInvoices(false);
    else if (key == QLatin1String("sxfp"))
        GenerateInvoices(true);
    else if (key == QStringLiteral("设置过滤"))
        ApplyListFilter();
    else if (key == QLatin1String("lxtd"))
        PrintInvoicesContinuous();
    else if (key == QLatin1String("flxtd"))
        PrintInvoicesNonContinuous();
    else if (key == QLatin1String("tc"))
        close();
}

void frmPJSCDY::GenerateInvoices(bool selectedOnly)
{
    // The print waiting for the printer has read these invoices and is about to record them.
    if (printRun::running()) {
        ui::inform(printRun::busyText(), this);
        return;
    }
    // With nothing listed there is nothing to generate, and no message is shown.
    if (ListedCount <= 0)
        return;
    QList<invoicing::ListedEnterprise> list;
    // Each row carries its number and its tick; selectedOnly decides later whether the ticks
    // matter.
    for (const enterpriseList::Listed& row : enterpriseList::listed(ListView1, ListedCount))
        list << invoicing::ListedEnterprise{row.number, row.ticked};

    // The month's printed invoices are named first and left as they are; the others go on once asked.
    std::unique_ptr<invoicing::RunFiles> runFiles;
    try {
        runFiles = invoicing::RunFiles::open(session().workMonth);
        const QList<invoicing::PrintedInvoice> printed =
            invoicing::printedInvoices(runFiles->billing, session().workMonth.month(), list, selectedOnly);
        if (!printed.isEmpty()) {
            // Printed invoices leave the run, and others counts what would still be generated: the
            // ticked rows when only the selected are asked for, otherwise every remaining row.
            // E.g. if 2 of 5 ticked rows are printed, others is 3 and the operator is asked about
            // those 3.
            list = invoicing::without(list, printed);
            const auto others = selectedOnly
                ? std::count_if(list.cbegin(), list.cend(), [](const auto& row) { return row.ticked; })
                : list.size();
            // When every candidate is already printed, the refusal is shown and nothing runs.
            if (others == 0) {
                ui::inform(invoicing::regenerationRefusal(printed), this);
                return;
            }
            if (!ui::askYesNo(invoicing::regenerationQuestion(printed, int(others)), QStringLiteral("生成发票"), this))
                return;
        }
    } catch (const std::exception& e) {
        ui::showError(e, this);
        return;
    }

    // The progress window deletes itself on close; finish hides the bar and closes it on both the
    // success and the error path.
    auto* progress = new frmMsgBox(this);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->showText(QStringLiteral("正在生成发票..."));
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    ProgressBar1->raise();
    const auto finish = [this, progress] {
        ProgressBar1->setVisible(false);
        progress->close();
    };
    try {
        const OtherCopyWait otherCopy(progress);
        invoicing::InvoiceGenerator generator(*runFiles, invoicing::RunState::of(session()),
                                              [this, progress](int position, int count, int taken) {
                                                  ProgressBar1->setValue(generationRun::percent(position, count));
                                                  progress->setText(QStringLiteral("正在生成发票 %1").arg(taken));
                                              });
        const invoicing::RunResult result = generator.run(list, selectedOnly);
        // finish runs before the closing message, so the progress window is gone when the message
        // shows.
        finish();
        ui::inform(invoicing::closingMessage(result), this);
    } catch (const std::exception& e) {
        finish();
        ui::showError(e, this);
    }
    // The window comes back in front after the run either way.
    raise();
    activateWindow();
}

void frmPJSCDY::PrintInvoicesNonContinuous()
{
    // 单票套打: printInvoices(true) makes FPForm apply the layout's gap.
    printInvoices(true);
}

void frmPJSCDY::PrintInvoicesContinuous()
{
    // 连续套打: no gap is applied.
    printInvoices(false);
}

void frmPJSCDY::printInvoices(bool singleSheets)
{
    if (printRun::running()) {
        ui::inform(printRun::busyText(), this);
        return;
    }
    // The panel reads 请等一会儿 until AtEnd sets it back to 状态.
    panels[0]->setText(QStringLiteral("请等一会儿..."));
    std::unique_ptr<frmMsgBox> progress;
    // However the run ends: the progress window closed, this window in front, the status at rest.
    struct AtEnd {
        frmPJSCDY* window;
        std::unique_ptr<frmMsgBox>& progress;
        // AtEnd is declared after progress, so it is destroyed first and still finds the progress
        // window to close on every return, whether early, on error or at the end.
        ~AtEnd()
        {
            if (progress)
                progress->close();
            window->raise();
            window->activateWindow();
            window->panels[0]->setText(QStringLiteral("状态"));
        }
    } atEnd{this, progress};

    // Without a layout to print with nothing is asked.
    std::optional<invoicing::PrintLayout> layout;
    try {
        layout = invoicing::checkPrintLayout(singleSheets);
    } catch (const std::exception& e) {
        ui::showError(e, this);
        return;
    }
    // Each number is checked as soon as it is typed.
    const QString title = QStringLiteral("输入发票编号");
    const QString firstText = ui::inputBox(QStringLiteral("请输入连续发票的第一张发票编号！"), title, QString(), this);
    // An empty answer ends the run without a message.
    if (firstText.isEmpty())
        return;
    const auto first = invoicing::invoiceNumber(firstText);
    if (!first) {
        ui::inform(invoicing::invoiceNumberRefusal(firstText), this);
        return;
    }
    const QString lastText = ui::inputBox(QStringLiteral("请输入连续发票的最后一张发票编号！"), title, QString(), this);
    if (lastText.isEmpty())
        return;
    const auto last = invoicing::invoiceNumber(lastText);
    if (!last) {
        ui::inform(invoicing::invoiceNumberRefusal(lastText), this);
        return;
    }
    // A single number (first equal to last) is allowed; only a reversed range is refused.
    if (*last < *first) {
        ui::inform(QStringLiteral("最后一张发票编号 %1 小于第一张 %2，没有打印。").arg(*last).arg(*first), this);
        return;
    }

    const invoicing::RunState state = invoicing::RunState::of(session());
    std::optional<invoicing::InvoicePrint> plan;
    std::unique_ptr<invoicing::InvoiceRecords> records;
    // Held until the records are in: another copy's generation of the month would otherwise replace the
    // invoices between the plan and the records.
    std::unique_ptr<files::WorkLock> monthPrint;
    try {
        {
            // Shown only while the print waits for another copy's work on the month.
            frmMsgBox waiting(this);
            const OtherCopyWait otherCopy(&waiting);
            // Taken inside an inner block, so the waiting message exists only while
            // holdInvoicePrint waits and is gone before the planning.
            monthPrint = invoicing::holdInvoicePrint(state);
        }
        plan = invoicing::planInvoicePrint(state, *layout, *first, *last);
        // When the range reprints numbers, declining ends the run before any records exist;
        // monthPrint is released on that return.
        if (!plan->reprints().isEmpty() && !ui::askYesNo(invoicing::reprintQuestion(*plan), title, this))
            return;
        records = std::make_unique<invoicing::InvoiceRecords>(*plan);
    } catch (const std::exception& e) {
        ui::showError(e, this);
        return;
    }

    // The run starts: from here its progress shows.
    progress = std::make_unique<frmMsgBox>(this);
    progress->showText(QStringLiteral("开始打印发票..."));

    const QStringList enterprises = plan->enterprises();
    printRun::Request request;
    request.paper = plan->paper;
    // It builds its own connection and FPForm and reads the layout file when it is called, so the
    // render uses the month's data and layout as they are then.
    request.render = [&enterprises, &state, singleSheets] {
        DataEnv::Loaded env(state.workMonth);
        invoicing::FPForm report;
        report.DataReport_Initialize(singleSheets);
        return report.renderInvoices(env->Conn.open(), enterprises);
    };
    request.record = [&records] { records->write(); };
    // A commit failure is rethrown as db::Error with the cause's description, telling the operator
    // the invoices printed but their numbers were not recorded.
    request.commit = [&records] {
        try {
            records->commit();
        } catch (const std::exception& e) {
            throw db::Error(
                QStringLiteral("发票已经打印，但发票编号没有记录：%1\n请重新打印这些发票。").arg(ui::describe(e)));
        }
    };
    request.progress = [&progress](int pending) { progress->setText(QStringLiteral("正在打印 %1").arg(pending)); };
    request.window = this;
    request.commands = {Toolbar1, Command1, cmdFirst, cmdPrevious, cmdNext, cmdLast};
    request.errors = messageBoxSink(this);
    // Any outcome but Printed leaves the list's numbers as they were; AtEnd still tidies up.
    if (printRun::run(request) != printRun::Outcome::Printed)
        return;
    // The records go once the print is recorded; monthPrint stays held until the function returns.
    records.reset();

    ShowPrintedNumbers(*plan);
    if (plan->unnumbered > 0)
        ui::inform(invoicing::unnumberedMessage(*plan), this);
}

void frmPJSCDY::ShowPrintedNumbers(const invoicing::InvoicePrint& plan)
{
    enterpriseList::ByNumber numbers;
    numbers.reserve(plan.invoices.size());
    for (const invoicing::NumberedInvoice& inv : plan.invoices)
        numbers.emplace_back(inv.enterprise, inv.number);
    // Column 2 is the list's 发票编号 column; each printed invoice's number is written against its
    // enterprise.
    enterpriseList::showInColumn(ListView1, 2, numbers);
}

void frmPJSCDY::Command1_Click()
{
    try {
        ShowGeneratedInvoices();
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

void frmPJSCDY::ShowGeneratedInvoices()
{
    // The order matters: first the views are detached, then the recordsets are freed, and only
    // then their connection, so nothing refers to a freed recordset.
    binding_->setRecordset(nullptr);
    // The grid lets go of the old lines before they go; without invoices it then stays empty.
    linesModel_->setRecordset(nullptr);
    preview_.reset();
    previewConn_.reset();
    previewConn_ = std::make_unique<db::Connection>(db::DataFile{dataFiles::monthInvoices(session().workMonth)});
    // KPDW parent rows by enterprise and MX child rows by ID, related on DanWeiBianHao and opened
    // read-only for the preview.
    preview_ = std::make_unique<db::RelatedRecordsets>(
        *previewConn_,
        db::Relation{QStringLiteral("select * from KPDW Order by DanWeiBianHao"),
                     QStringLiteral("select * from MX Order by ID ASC"), QStringLiteral("DanWeiBianHao"),
                     QStringLiteral("DanWeiBianHao")},
        db::LockType::ReadOnly);
    db::Recordset& invoices = preview_->parent();
    // The old recordset's connection went with it, so the handler is attached once for each
    // showing.
    connect(&invoices, &db::Recordset::moveComplete, this, &frmPJSCDY::adoPrimaryRS_MoveComplete);
    binding_->setRecordset(&invoices);
    // With no invoices the grid is left without a recordset.
    if (invoices.recordCount() > 0)
        linesModel_->setRecordset(&preview_->child());
    // Called directly, so the status label shows the first position at once.
    adoPrimaryRS_MoveComplete();
}

void frmPJSCDY::adoPrimaryRS_MoveComplete()
{
    db::Recordset* rs = adoPrimaryRS();
    if (!rs)
        return;
    const int position = rs->absolutePosition();
    // A position of 0 or less, when there is no current record, leaves 记录: without a number.
    lblStatus->setText(QStringLiteral("记录: ") + (position > 0 ? QString::number(position) : QString()));
}
