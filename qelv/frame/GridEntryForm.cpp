/*
 * Shows a table's rows in an editable grid that sits above the base window's button bar and status
 * bar. The model is owned by the window. The bind and unbind overrides attach the base window's
 * primary recordset to the model and detach it again. The commit and discard overrides pass
 * pending cell edits on to the grid. Add and Refresh first write any pending edit, then work on
 * the recordset while the grid stays bound.
 */
#include "qelv/frame/GridEntryForm.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "qelv/core/typed_keys.h"

#include <QPushButton>

GridEntryForm::GridEntryForm(const Design& design, const QList<ui::GridColumn>& columns, QWidget* owner,
                             ui::RecordsetModel* model)
    : DataEntryForm(design, owner)
{
    // A model handed in by a subclass is used as it is; otherwise a plain model is created.
    // Parenting it to the window makes the window own it either way.
    gridModel = model ? model : new ui::RecordsetModel;
    gridModel->setParent(this);
    gridModel->setColumns(columns);
    gridModel->setErrorHandler([this](const std::exception& e) { ui::showError(e, this); });
    typedKeys::guardKeyColumns(*gridModel);
    grdDataGrid = new ui::DataGrid(this);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    grdDataGrid->setRecordsetModel(gridModel);
    grdDataGrid->setGeometry(0, 0, width(), qMax(0, height() - ui::px(630)));
}

GridEntryForm::~GridEntryForm()
{
    // Detaching here means the model holds no pointer to the recordset when the base classes
    // release that recordset later.
    gridModel->setRecordset(nullptr);
}

void GridEntryForm::bindControls()
{
    gridModel->setRecordset(adoPrimaryRS.get());
}

void GridEntryForm::unbindControls()
{
    gridModel->setRecordset(nullptr);
}

bool GridEntryForm::commitControls()
{
    return grdDataGrid->commitEdit();
}

void GridEntryForm::discardControls()
{
    grdDataGrid->discardEdit();
}

bool GridEntryForm::keepsKeyFrom(QObject* receiver) const
{
    return receiver == grdDataGrid || receiver == grdDataGrid->viewport();
}

void GridEntryForm::Form_Resize()
{
    // All values are in twips: the window height, less 30 of margin, the button bar and the status
    // bar, gives the grid's height.
    const double height =
        ui::twips(this->height()) - 30 - ui::twips(picButtons->height()) - ui::twips(picStatBox->height());
    // A window shrunk below the bars keeps the grid's last height.
    if (height >= 0)
        grdDataGrid->setGeometry(0, 0, width(), ui::px(height));
    else
        grdDataGrid->resize(width(), grdDataGrid->height());
    DataEntryForm::Form_Resize();
}

void GridEntryForm::cmdAdd_Click()
{
    trapped([this] {
        db::Recordset& r = rs();
        // If the grid refuses its pending edit, no row is added.
        if (!commitControls())
            return;
        // An empty table has no last row to go to; the new row is its first.
        if (r.recordCount() > 0)
            r.moveLast();
        r.addNew();
        grdDataGrid->setFocus();
    });
}

void GridEntryForm::cmdRefresh_Click()
{
    trapped([this] {
        db::Recordset& r = rs();
        if (!commitControls())
            return;
        // The model is detached while requery replaces the rows. It is reattached even when
        // requery throws, before the error goes on.
        gridModel->setRecordset(nullptr);
        try {
            r.requery();
        } catch (...) {
            gridModel->setRecordset(&r);
            throw;
        }
        gridModel->setRecordset(&r);
    });
}
