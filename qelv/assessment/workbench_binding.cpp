// What a move of the workbench binds: the billing row of the enterprise moved to, made when the year
// has none, with its late-fee ledger; the discharge figures of the assignment moved to, its table made
// when the month's file lacks it; and the pending edits written before either grid lets go of its row.
#include "qelv/assessment/frmKaiPiao.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/error/error.h"
#include "platform/files/files.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/field_text.h"
#include "platform/ui/twips.h"
#include "qelv/assessment/discharge_tables.h"
#include "qelv/assessment/workbench_common.h"
#include "qelv/core/frmCJSJK.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/late_fee_ledger.h"

#include <QLabel>
#include <cmath>
#include <exception>
#include <future>

using workbench::equivalentMark;
using workbench::feeCaption;
using workbench::monthFilePath;
using workbench::onRow;
using workbench::titled;
using workbench::yesNoCaption;

void frmKaiPiao::RefreshMonthRow()
{
    try {
        if (!pair_ || pair_->parent().recordCount() == 0)
            return;
        assignmentModel_->setRecordset(&pair_->child());
        grdDataGrid->setRecordsetModel(assignmentModel_);
        gridsBound_ = true;
        if (pair_->child().recordCount() > 0)
            pair_->child().moveFirst();

        billingModel_->setRecordset(nullptr);
        billingRs_.reset();
        billingConn_ = std::make_unique<db::Connection>(db::DataFile{dataFiles::billing(session().workMonth.year())});
        const db::Recordset& enterprises = pair_->parent();
        openBillingRow(onRow(enterprises) ? ui::fieldText(enterprises.value(QStringLiteral("DanWeiBianHao")))
                                          : QString());
        bindBillingGrid(1600);
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

void frmKaiPiao::openBillingRow(const QString& number)
{
    billingModel_->setRecordset(nullptr);
    billingRs_.reset();
    const billingColumns::Month c(session().workMonth.month());
    // Only the month's columns and caption, which the program makes, are spliced; the enterprise is bound.
    const QString sql = QStringLiteral("Select DanWeiBianHao as 单位编号, %1 AS [%4月],%2 AS [几个月], %3 AS "
                                       "[%4月注释] FROM KPKZK where DanWeiBianHao=?")
                            .arg(c.billed(), c.monthsCovered(), c.periodRemark())
                            .arg(c.number());
    billingRs_ = billingConn_->openRecordset(sql, {number}, db::LockType::Optimistic);
    if (billingRs_->recordCount() == 0 && billingControl::ensureRow(*billingConn_, number))
        billingRs_->requery();
}

void frmKaiPiao::bindBillingGrid(int remarkWidth)
{
    QList<ui::GridColumn> columns;
    const QList<int> widths = {0, 500, 600, remarkWidth};
    for (int i = 0; i < billingRs_->fieldCount() && i < widths.size(); ++i)
        columns << ui::GridColumn{billingRs_->fieldName(i), billingRs_->fieldName(i), widths[i]};
    billingModel_->setColumns(columns);
    billingModel_->setRecordset(billingRs_.get());
    DataGrid3->setRecordsetModel(billingModel_);
    DataGrid3->setColumnHidden(0, true);
    DataGrid3->setButtonColumns({1});
    // The grid is narrower than the three columns as designed: the month flag and the months covered
    // keep their widths, widened to their headings, and the remark takes what is left, so that all
    // three show without scrolling.
    if (columns.size() == widths.size()) {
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

void frmKaiPiao::adoPrimaryRS_MoveComplete()
{
    if (!gridsBound_ || !pair_)
        return;
    const db::Recordset& enterprises = pair_->parent();
    if (!onRow(enterprises))
        return;
    try {
        writePendingBillingRow();
        const QString number = ui::fieldText(enterprises.value(QStringLiteral("DanWeiBianHao")));
        if (!billingConn_)
            throw platform::Refusal(QString::fromUtf8(db::messages::closed));
        // An enterprise shown for the first time in the year gets its billing row and its ledger, one
        // commit on each of two files. Each commit waits on the disk several times, so the ledger is
        // made on a thread of its own while the billing row is written here; the move ends only when
        // both are on disk. Nothing else uses the ledger connection meanwhile.
        std::future<bool> ledger;
        if (enterprises.absolutePosition() > 0) {
            Label1->setText(ui::fieldText(enterprises.value(QStringLiteral("DanWeiQuangCheng"))));
            if (!ledgerConn_)
                ledgerConn_ =
                    std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
            if (!lateFeeLedger::exists(*ledgerConn_, number))
                ledger = std::async(std::launch::async, [ledgers = ledgerConn_.get(), number] {
                    return lateFeeLedger::ensure(*ledgers, number);
                });
        }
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
        if (!files::exists(monthFilePath(session().workMonth)))
            return;
        if (!monthConn_)
            monthConn_ = std::make_unique<db::Connection>(db::DataFile{dataFiles::monthData(session().workMonth)});
        if (enterprises.absolutePosition() > 0 && ad.absolutePosition() > 0)
            lblStatus->setText(QStringLiteral("  污染物: ") +
                               ui::fieldText(enterprises.value(QStringLiteral("DanWeiQuangCheng"))) +
                               QStringLiteral("->") + ui::fieldText(ad.value(QStringLiteral("WuRanWuMingCheng"))));
        clearMonthGrid();
        if (!onRow(ad)) {
            unbindMonthGrid();
            return;
        }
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
    if (DataGrid2->recordsetModel() != monthModel_)
        DataGrid2->setRecordsetModel(monthModel_);
    DataGrid2->setButtonColumns(buttons);
    DataGrid2->viewport()->update();
}

// From one assignment to the next the grid stays on its model and only the model's recordset
// changes: taking a view off its model and back costs more than the rest of a move.
void frmKaiPiao::clearMonthGrid()
{
    DataGrid2->discardEdit();
    monthModel_->setRecordset(nullptr);
    monthRs_.reset();
}

void frmKaiPiao::unbindMonthGrid()
{
    clearMonthGrid();
    if (DataGrid2->recordsetModel())
        DataGrid2->setRecordsetModel(nullptr);
}

void frmKaiPiao::writePendingMonthRow()
{
    DataGrid2->commitEdit();
    if (monthRs_ && monthRs_->editMode() != db::EditMode::None)
        monthRs_->update();
}

void frmKaiPiao::writePendingBillingRow()
{
    DataGrid3->commitEdit();
    if (billingRs_ && billingRs_->editMode() != db::EditMode::None)
        billingRs_->update();
}
