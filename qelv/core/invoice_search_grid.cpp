/*
 * Runs the invoice search for a payment or voiding window and keeps the found rows, and the
 * billing connection they came from, alive while the grid model shows them. find() swaps in a new
 * result only after search and openGrid both succeed, so a refusal or an exception leaves the old
 * rows on screen. cell() and invoiceAt() read through the model's column-to-field map and need a
 * successful find() first.
 */
#include "qelv/core/invoice_search_grid.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/field_text.h"
#include "platform/ui/recordset_model.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/invoice_search.h"

#include <QLineEdit>

namespace invoiceSearch {

FoundGrid::FoundGrid(QWidget* window, int operatingYear, const Boxes& boxes, ui::RecordsetModel* model)
    : window_(window),
      operatingYear_(operatingYear),
      boxes_(boxes),
      model_(model)
{
    // Captures the window pointer, so the model's later read errors show as message boxes over
    // that window.
    model_->setErrorHandler([window](const std::exception& e) { ui::showError(e, window); });
}

FoundGrid::~FoundGrid()
{
    // Detaches the model before rows_ and billing_ are destroyed, so it never reads a freed
    // recordset.
    model_->setRecordset(nullptr);
}

bool FoundGrid::find()
{
    try {
        Search found = search(programData(), operatingYear_, boxes_.year->text(), boxes_.number->text(),
                              boxes_.name->text(), boxes_.month->text());
        if (!found.refusal.isEmpty()) {
            ui::inform(found.refusal, window_);
            return false;
        }
        auto rows = openGrid(*found.billing, found.month, found.enterprises);
        QList<ui::GridColumn> columns;
        for (const QString& field : rows->fieldNames())
            columns << ui::GridColumn{field, field, 1200};
        // The model lets go of the rows shown before they go, and they before their file.
        model_->setRecordset(nullptr);
        model_->setColumns(columns);
        // Replacing rows_ before billing_ frees the old recordset while its old connection still
        // exists.
        rows_ = std::move(rows);
        billing_ = std::move(found.billing);
        model_->setRecordset(rows_.get());
        year_ = found.year;
        month_ = found.month;
        if (found.byNumber) {
            boxes_.name->setText(ui::fieldText(found.name));
            boxes_.month->setText(QString::number(found.month));
        }
        return true;
    } catch (const std::exception& e) {
        ui::showError(e, window_);
        return false;
    }
}

void FoundGrid::reread()
{
    if (!rows_)
        return;
    try {
        const int current = model_->currentRow();
        rows_->requery();
        // The saved row is returned to only if it still exists after the requery; otherwise the
        // model stays where the requery left it.
        if (current >= 0 && current < rows_->recordCount())
            model_->moveToRow(current);
    } catch (const std::exception& e) {
        ui::showError(e, window_);
    }
}

QVariant FoundGrid::cell(int row, Column column) const
{
    return rows_->valueAt(row, model_->fieldOf(column));
}

invoicePayment::Invoice FoundGrid::invoiceAt(int row) const
{
    invoicePayment::Invoice invoice;
    invoice.enterprise = cell(row, Enterprise).toString();
    // The month comes from the last find, not from the row.
    invoice.month = month_;
    invoice.number = ui::fieldText(cell(row, Number));
    invoice.invoiceDate = cell(row, InvoiceDate).toDate();
    return invoice;
}

} // namespace invoiceSearch
