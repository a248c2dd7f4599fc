// Entering the workbench's figures: the fee computed from the pollutant's formula, an equivalent
// picked from the special values, a yes/no figure switched, and the billing row's month marks.
#include "qelv/assessment/frmKaiPiao.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/error/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/field_text.h"
#include "qelv/assessment/formula.h"
#include "qelv/assessment/formula_tokens.h"
#include "qelv/assessment/workbench_common.h"
#include "qelv/core/error_sink.h"
#include "qelv/domain/data_files.h"

#include <QTreeWidget>

using workbench::equivalentMark;
using workbench::feeCaption;
using workbench::onRow;
using workbench::titled;

// The horizontal header text of the month grid's column. Captions are what the fee, equivalent and
// formula lookups match on.
QString frmKaiPiao::monthCaption(int column) const
{
    return monthModel_->headerData(column, Qt::Horizontal).toString();
}

// Returns the first column whose caption equals the titled fee caption, or -1 when there is none,
// which RecalcAfterEdit refuses.
int frmKaiPiao::feeColumn() const
{
    for (int i = 0; i < monthModel_->columnCount(); ++i)
        if (monthCaption(i) == titled(feeCaption))
            return i;
    return -1;
}

// Acts on the column by its caption. A caption holding the equivalent mark opens the pick list,
// the fee caption recomputes the fee, and any other caption flips a yes/no field of the month row.
// Failures are shown, never thrown, so a caller continues after this returns.
void frmKaiPiao::ComputeFeeOrToggle(int column)
{
    try {
        const QString caption = monthCaption(column);
        if (caption.contains(titled(equivalentMark))) {
            ListView1->show();
            ListView1->raise();
            ListView1->setFocus();
            // PickEquivalent writes into the column remembered here, so this must be set before
            // the user picks from the list.
            pickColumn_ = column;
        } else if (caption == titled(feeCaption)) {
            computeFee(column);
        } else {
            // A negative field means the column has no field of the month row behind it.
            const int field = monthModel_->fieldOf(column);
            if (!monthRs_ || field < 0)
                throw platform::Refusal(QString::fromUtf8(db::messages::noCurrentRecord));
            // The cell is read before commitEdit, so the stored value is the flip of what the cell
            // showed: "否" stores true, and any other text stores false.
            const bool wasNo = DataGrid2->text(column) == QStringLiteral("否");
            DataGrid2->commitEdit();
            monthRs_->setValue(field, wasNo);
        }
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

// Needs a current pollutant row under the enterprise. The pollutant's formula tokens are read, and
// each formula variable is resolved to the month column whose caption equals its name.
void frmKaiPiao::computeFee(int column)
{
    if (!pair_ || !onRow(pair_->child()))
        throw platform::Refusal(QString::fromUtf8(db::messages::noCurrentRecord));
    const QString pollutant = ui::fieldText(pair_->child().value(QStringLiteral("WuRanWuBianHao")));
    // Opened on the first computation and kept for every later one.
    if (!wrwConn_)
        wrwConn_ = std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::pollutants)});
    const std::optional<double> fee = formulaFee(
        readFormulaTokens(*wrwConn_, pollutant),
        [this](const QString& variable) -> std::optional<double> {
            for (int i = 0; i < monthModel_->columnCount(); ++i)
                if (monthCaption(i) == variable)
                    // The figure as stored, not as the cell shows it to two decimals.
                    return convert::toDouble(DataGrid2->valueText(i));
            // A variable with no column of that caption gives no value to formulaFee.
            return std::nullopt;
        },
        messageBoxSink(this));
    // With no fee, the cell keeps its earlier value. Any messages have already gone through the
    // message-box sink.
    if (!fee)
        return;
    bool belowZero = false;
    DataGrid2->setText(column, storedFee(*fee, &belowZero));
    // storedFee flags a negative fee. For example, a computed -12.5 is reported with its figure
    // and stored as 0.00.
    if (belowZero)
        ui::inform(QStringLiteral("收费金额算得 %1，小于零，按 0.00 计。").arg(convert::format0_00(*fee)), this);
}

// Only an edit to a column left of the fee column recomputes the fee. With the fee in column 7, an
// edit in column 3 recomputes, while an edit in column 7 or 9 returns, so a hand-typed fee is not
// overwritten.
void frmKaiPiao::RecalcAfterEdit(int column)
{
    try {
        const int fee = feeColumn();
        if (fee < 0)
            throw platform::Refusal(QStringLiteral("找不到列“%1”。").arg(titled(feeCaption)));
        if (column >= fee)
            return;
        ComputeFeeOrToggle(fee);
        // After each recomputation, the billing row's marks in columns 1 and 2 are set to "1".
        DataGrid3->setText(1, QStringLiteral("1"));
        DataGrid3->setText(2, QStringLiteral("1"));
        DataGrid3->viewport()->update();
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

void frmKaiPiao::ToggleMonthFlag(int column)
{
    try {
        const QString text = DataGrid3->text(column);
        // A numeric zero becomes "1", and anything else becomes "0". So "0" gives "1", "1" gives
        // "0", and an empty or non-numeric cell also gives "0".
        const bool zero = convert::isNumeric(text) && convert::toDouble(text) == 0;
        DataGrid3->setText(column, zero ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

// Writes the selected item's text at index 3 into the column remembered by ComputeFeeOrToggle. The
// fee is then recomputed as after an edit of that column. With no selection, it refuses and the
// list stays open.
void frmKaiPiao::PickEquivalent()
{
    try {
        const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
        if (selected.isEmpty())
            throw platform::Refusal(QStringLiteral("对象变量或 With 块变量未设置"));
        ListView1->hide();
        DataGrid2->setText(pickColumn_, selected.first()->text(3));
        // This recomputes only when the picked column lies left of the fee column.
        RecalcAfterEdit(pickColumn_);
        DataGrid2->setFocus();
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}
