/*
 * Runs the yearly statistics window. The constructor builds a grid with a fixed column set bound
 * to the operating year, and four buttons stacked down the right side. Command1 builds the
 * statistics table and enables the query. Command2 takes a condition from the frmCXTJ dialog,
 * rejects any that statistics::conditionRefusal objects to, and loads the query into the grid. It
 * keeps the condition's wording for the print and enables printing. Command3 prints with that
 * wording, and Command4 closes the window.
 */
#include "qelv/notices/frmBaoBiao.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/controls.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/notices/frmCXTJ.h"
#include "qelv/notices/statistics_condition.h"
#include "qelv/notices/statistics_grid.h"
#include "qelv/notices/statistics_print.h"
#include "qelv/notices/statistics_tables.h"

#include <QFont>
#include <QPushButton>

namespace {

// The grid's fixed columns, bound by name: number and month count, the three billing columns of each
// month, the invoice numbers, amounts and capitals of the twelve months, then the register's columns
// and the year amount.
QList<ui::GridColumn> gridColumns()
{
    // Fields bound this way use the field name itself as the column caption.
    auto named = [](const QString& field) { return ui::GridColumn{field, field, 0}; };
    QList<ui::GridColumn> columns{{QStringLiteral("DanWeiBianHao"), QStringLiteral("单位编号"), 0},
                                  {QStringLiteral("SumMonth"), QStringLiteral("月数"), 0}};
    using billingColumns::Month;
    // Month-major order: billed, period remark and months covered for January, then the same for
    // February, 36 columns in all.
    for (int m = 1; m <= 12; ++m)
        for (billingColumns::Column c : {&Month::billed, &Month::periodRemark, &Month::monthsCovered})
            columns << named((Month(m).*c)());
    // Column-major order: all twelve invoice numbers, then all twelve amounts, then all twelve
    // capitals, another 36 columns.
    for (billingColumns::Column c : {&Month::invoiceNumber, &Month::invoiceAmount, &Month::amountInCapitals})
        for (int m = 1; m <= 12; ++m)
            columns << named((Month(m).*c)());
    columns << ui::GridColumn{QStringLiteral("DanWeiQuangCheng"), QStringLiteral("单位名称"), 0}
            << ui::GridColumn{QStringLiteral("HangYeLeiXing"), QStringLiteral("行业类型"), 0}
            << ui::GridColumn{QStringLiteral("DanWeiFenQu"), QStringLiteral("所属中队"), 0};
    ui::GridColumn amount{QStringLiteral("JinE"), QStringLiteral("金额"), 0};
    // Shows the year amount with a yuan sign and thousands separators and no decimals, e.g.
    // 12345.6 as ￥12,346.
    amount.format = QStringLiteral("\"￥\"#,##0");
    columns << amount;
    return columns;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, double top)
{
    // Every button shares the left edge and size; the callers space them 950 twips apart (90,
    // 1040, 1990, 2940).
    return ui::commandButton(parent, name, 8460, top, 1635, 825, caption);
}

} // namespace

frmBaoBiao::frmBaoBiao(QWidget* owner)
    : Form(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(QStringLiteral("报表"));
    setModal(false);
    ui::clientSizeTwips(this, 10170, 6600);

    // The grid is bound to the year of the session's work month, the same year Command1 builds.
    grid_ = std::make_unique<statistics::StatisticsGrid>(this, session().workMonth.year(), gridColumns());
    DataGrid1 = grid_->grid();
    DataGrid1->setFont(QFont(QStringLiteral("宋体")));
    ui::placeTwips(DataGrid1, 30, 30, 8385, 6465);

    Command1 = button(this, "Command1", QStringLiteral("生成统计数据库"), 90);
    Command2 = button(this, "Command2", QStringLiteral("查 询"), 1040);
    Command3 = button(this, "Command3", QStringLiteral("打印报表"), 1990);
    Command4 = button(this, "Command4", QStringLiteral("退 出"), 2940);
    // Querying and printing stay disabled until the step before them has succeeded once.
    Command2->setEnabled(false);
    Command3->setEnabled(false);
    connect(Command1, &QPushButton::clicked, this, &frmBaoBiao::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmBaoBiao::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmBaoBiao::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmBaoBiao::Command4_Click);
}

frmBaoBiao::~frmBaoBiao() = default;

void frmBaoBiao::Command1_Click()
{
    try {
        statistics::BuildStatisticsTable(session().workMonth.year(), statistics::MonthCount::Covered);
        Command2->setEnabled(true);
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

void frmBaoBiao::Command2_Click()
{
    QString sql, text;
    {
        // The dialog is scoped so it is destroyed before the query runs; its results are copied
        // out first.
        frmCXTJ dialog(this);
        dialog.exec();
        if (!dialog.ConditionAccepted)
            return;
        sql = dialog.ConditionSql;
        text = dialog.ConditionText;
    }
    // A condition the database cannot take leaves tjk, the grid and the kept condition as they were.
    const QString refusal = statistics::conditionRefusal(sql);
    if (!refusal.isEmpty()) {
        ui::inform(refusal, this);
        return;
    }
    try {
        // The query is handed to the grid as a callable on its connection. If it throws, the kept
        // condition text and Command3 stay as they were.
        grid_->show([&](db::Connection& conn) { return statistics::query(conn, sql); });
        conditionText_ = text;
        Command3->setEnabled(true);
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

void frmBaoBiao::Command3_Click()
{
    // The print gets the session, the four buttons and the wording of the last accepted query.
    statistics::PrintReport(this, session(), {Command1, Command2, Command3, Command4}, conditionText_);
    // Brings this window back to the front after the print.
    raise();
    activateWindow();
}

void frmBaoBiao::Command4_Click()
{
    close();
}
