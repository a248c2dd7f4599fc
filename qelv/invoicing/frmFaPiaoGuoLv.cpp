/*
 * The filter dialog's widgets and buttons: two condition rows (field, operator, value) joined by
 * one conjunction box, the combos editable and filled from the invoicing lists. 过滤 builds a
 * ListCondition through buildListCondition and accepts only if that succeeds. 取消过滤 accepts an
 * empty condition, and 取消 rejects. FilterAccepted and Filter are set before the dialog closes, so
 * the caller reads them once exec returns.
 */
#include "qelv/invoicing/frmFaPiaoGuoLv.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fixed_dialog.h"
#include "platform/ui/twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

QComboBox* editableCombo(QWidget* parent, const QString& name, double left, double top, double width)
{
    // The object name is a QString the caller builds, so the control is made with an empty name
    // and named afterwards.
    auto* c = ui::control<QComboBox>(parent, "", left, top, width, 300);
    c->setObjectName(name);
    c->setEditable(true);
    // Enter in the box keeps what was typed as typed; it never becomes an item of the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, double left, double top)
{
    auto* b = ui::control<QPushButton>(parent, name, left, top, 1215, 375, caption);
    // Auto-default off, so that Enter in a box presses none of the buttons.
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmFaPiaoGuoLv::frmFaPiaoGuoLv(int month, QWidget* owner)
    : QDialog(owner, ui::fixedDialogFlags),
      month_(month)
{
    ui::setUpFixedDialog(this,
                         {.formName = formName,
                          .caption = QStringLiteral("过滤条件"),
                          .clientWidth = 6000,
                          .clientHeight = 2520,
                          .modal = true,
                          .setFlags = false});

    Frame1 = ui::control<QGroupBox>(this, "Frame1", 120, 60, 5760, 1695);
    for (int i = 0; i < 2; ++i) {
        // Row 0 stands at 420 and row 1 at 1080; Combo3 shares row 1's line, left of its field
        // box, as the conjunction between the rows.
        const double top = 420 + i * 660;
        Combo1[i] = editableCombo(Frame1, QStringLiteral("Combo1%1").arg(i), 1200, top, 1335);
        Combo2[i] = editableCombo(Frame1, QStringLiteral("Combo2%1").arg(i), 2640, top, 1095);
        Text1[i] = ui::control<QLineEdit>(Frame1, "", 3840, top, 1755, 300);
        // The row index is appended to the names, giving Text10 and Text11, just as Combo10,
        // Combo11, Combo20 and Combo21.
        Text1[i]->setObjectName(QStringLiteral("Text1%1").arg(i));
    }
    Combo3 = editableCombo(Frame1, QStringLiteral("Combo3"), 120, 420 + 660, 975);

    OKButton = button(this, "OKButton", QStringLiteral("过滤"), 600, 1950);
    Command1 = button(this, "Command1", QStringLiteral("取消过滤"), 2400, 1950);
    CancelButton = button(this, "CancelButton", QStringLiteral("取消"), 4200, 1950);
    connect(OKButton, &QPushButton::clicked, this, &frmFaPiaoGuoLv::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmFaPiaoGuoLv::CancelButton_Click);
    connect(Command1, &QPushButton::clicked, this, &frmFaPiaoGuoLv::Command1_Click);

    // Tab order: the first condition row, the second row, the conjunction, then 过滤, 取消 and 取消过滤;
    // each pair links a widget to the next.
    QWidget* order[] = {Combo1[0], Combo2[0], Text1[0], Combo1[1],    Combo2[1],
                        Text1[1],  Combo3,    OKButton, CancelButton, Command1};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Runs in the constructor, so the lists are filled and cleared before the dialog is shown.
    Form_Load();
    ui::centreOnOwner(this);
}

void frmFaPiaoGuoLv::Form_Load()
{
    for (QComboBox* c : Combo1)
        c->addItems(invoicing::filterFields());
    for (QComboBox* c : Combo2)
        c->addItems(invoicing::filterOperators());
    Combo3->addItems(invoicing::filterConjunctions());
    // Every box starts empty: nothing is preselected.
    for (QComboBox* c : {Combo1[0], Combo1[1], Combo2[0], Combo2[1], Combo3}) {
        // Index -1 together with an empty edit text leaves an editable combo blank, so an
        // untouched box reads as empty text in OKButton_Click.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    FilterAccepted = false;
}

void frmFaPiaoGuoLv::OKButton_Click()
{
    // currentText of an editable combo is whatever stands in its edit, typed or picked from the
    // list.
    const invoicing::FilterRow first{Combo1[0]->currentText(), Combo2[0]->currentText(), Text1[0]->text()};
    const invoicing::FilterRow second{Combo1[1]->currentText(), Combo2[1]->currentText(), Text1[1]->text()};
    try {
        // month_ lets the condition name that month's invoice-number column; Filter changes only
        // when this returns, and on FilterInputError FilterAccepted stays false.
        Filter = invoicing::buildListCondition(first, Combo3->currentText(), second, month_);
    } catch (const invoicing::FilterInputError& e) {
        // The dialog stays open for the operator to pick an item of the list.
        ui::msgBox(e.description(), ui::Buttons::Ok, ui::Icon::Warning, QString::fromUtf8(ui::appTitle), this);
        return;
    }
    FilterAccepted = true;
    accept();
}

void frmFaPiaoGuoLv::CancelButton_Click()
{
    FilterAccepted = false;
    reject();
}

void frmFaPiaoGuoLv::Command1_Click()
{
    FilterAccepted = true;
    // An empty condition with FilterAccepted true tells the caller to reload the whole list.
    Filter = {};
    accept();
}
