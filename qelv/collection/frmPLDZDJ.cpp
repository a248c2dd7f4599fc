/*
 * Lists the invoiced enterprises of a typed fee month from KPKZK, one checkable row per invoice
 * with its number, amount, dates and paid flag, then registers one payment date for the selected
 * rows. Command1_Click must run first: it fills the list and records listedCount_ and
 * listedMonth_, which selectedItems and invoiceOf read to rebuild each invoice. Command2_Click
 * checks the typed date, has paymentDateAccepted check it against every invoice it would date, and
 * only then writes each selected invoice through one invoicePayment::Writer. Each row is then
 * updated from what the writer reports.
 */
#include "qelv/collection/frmPLDZDJ.h"

#include "platform/calendar/calendar.h"
#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/error/error.h"
#include "platform/files/files.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/field_text.h"
#include "platform/ui/fixed_dialog.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/invoice_payment.h"

#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// Shown both when the date box loses focus and when registration refuses the typed date, so the
// two checks read alike.
const char* const dateCheckMessage = "输入到账日期个是错误！格式应为YYYY-MM-DD";

// What a list row registers, kept with the row as the listing read it.
enum Role { InvoiceDateRole = Qt::UserRole + 1 };

} // namespace

frmPLDZDJ::frmPLDZDJ(QWidget* owner)
    : Form(owner, ui::fixedDialogFlags)
{
    ui::setUpFixedDialog(this,
                         {.formName = formName,
                          .caption = QStringLiteral("发票批量到账登记"),
                          .clientWidth = 9600,
                          .clientHeight = 6600,
                          .modal = true,
                          .setFlags = false});

    Label1 = ui::control<QLabel>(this, "Label1", 240, 240, 1695, 255, QStringLiteral("排污费操作月份："));
    Text1 = ui::control<QLineEdit>(this, "Text1", 1980, 210, 735, 285);
    Label1->setBuddy(Text1);
    Command1 = ui::control<QPushButton>(this, "Command1", 3000, 165, 1575, 375, QStringLiteral("显示开票单位"));

    ListView1 = ui::control<QTreeWidget>(this, "ListView1", 120, 720, 9360, 4335);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("单位编号"), QStringLiteral("单位名称"), QStringLiteral("发票编号"),
                                QStringLiteral("发票金额"), QStringLiteral("开票日期"), QStringLiteral("到账情况"),
                                QStringLiteral("到账日期")});
    fitColumns();

    Frame1 = ui::control<QGroupBox>(this, "Frame1", 120, 5160, 3255, 1215, QStringLiteral("选择的单位为"));
    Option1 = ui::control<QRadioButton>(Frame1, "Option1", 240, 360, 1455, 255, QStringLiteral("到账单位"));
    Option2 = ui::control<QRadioButton>(Frame1, "Option2", 240, 780, 1455, 255, QStringLiteral("未到账单位"));
    // Option2 starts checked, so with nothing ticked the whole listing is selected for
    // registration.
    Option2->setChecked(true);

    Label2 = ui::control<QLabel>(this, "Label2", 3600, 5400, 975, 255, QStringLiteral("到账日期:"));
    Text2 = ui::control<QLineEdit>(this, "Text2", 4620, 5370, 1455, 285);
    Label2->setBuddy(Text2);
    // The filter lets eventFilter see Text2 lose focus and warn about a malformed date at once;
    // Command2_Click checks the date again before anything is written.
    Text2->installEventFilter(this);

    Command2 = ui::control<QPushButton>(this, "Command2", 6360, 5325, 1575, 375, QStringLiteral("记录到账数据"));
    Command3 = ui::control<QPushButton>(this, "Command3", 8040, 5325, 1095, 375, QStringLiteral("关闭"));
    // With autoDefault off, a focused button does not become the default one that Enter presses.
    for (QPushButton* b : {Command1, Command2, Command3})
        b->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &frmPLDZDJ::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmPLDZDJ::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmPLDZDJ::Command3_Click);

    ui::centreOnOwner(this);
}

// Each column as wide as its caption and its widest text, so that names are read whole and the
// payment date is in view at the window's own size; the last column takes what is left over.
void frmPLDZDJ::fitColumns()
{
    for (int c = 0; c < ListView1->columnCount(); ++c)
        ListView1->resizeColumnToContents(c);
}

bool frmPLDZDJ::eventFilter(QObject* watched, QEvent* event)
{
    // Only Text2's focus-out is acted on; every event, that one included, still goes on to Form's
    // filter, so nothing is swallowed here.
    if (watched == Text2 && event->type() == QEvent::FocusOut)
        Text2_LostFocus();
    return Form::eventFilter(watched, event);
}

void frmPLDZDJ::Text2_LostFocus()
{
    // Only a notice: the text is neither cleared nor refused here.
    if (!convert::isDate(Text2->text()))
        ui::inform(QString::fromUtf8(dateCheckMessage), this);
}

void frmPLDZDJ::Command3_Click()
{
    close();
}

void frmPLDZDJ::Command1_Click()
{
    const QString typed = Text1->text();
    if (typed.isEmpty()) {
        ui::inform(QString::fromUtf8("排污费操作月份不能为空！"), this);
        return;
    }
    if (!convert::isNumeric(typed)) {
        ui::inform(QString::fromUtf8("排污费操作月份应为数字！"), this);
        return;
    }
    const double value = convert::toDouble(typed);
    // The range is checked on the unrounded value, so 12.5 is refused even though its floor is 12,
    // and 0.5 is refused as below 1.
    if (value > 12 || value < 1) {
        ui::inform(QString::fromUtf8("排污费操作月份应在 1-12 之间！"), this);
        return;
    }
    // intFloor drops the fraction that the numeric check lets through: 3.7 lists month 3.
    const int month = int(convert::intFloor(value));
    try {
        // The billing file is chosen by the session's working year and the columns by the typed
        // month; a missing file is reported through the same catch as a database failure.
        const QString billingName = dataFiles::billing(session().workMonth.year());
        if (!files::exists(files::dataFile(billingName)))
            throw invoicePayment::Error(QStringLiteral("没有%1年的开票数据：文件 %2 不存在。")
                                            .arg(session().workMonth.year())
                                            .arg(billingName));
        db::Connection billing(db::DataFile{billingName});
        // A voided invoice keeps its billing mark but has an empty number: there is nothing to register.
        const billingColumns::Month c(month);
        // Column order matters: value 0 is the enterprise number and values 1 to 5 are the invoice
        // number, amount, invoice date, paid flag and payment date, which the loop below copies by
        // index.
        auto rs = billing.openRecordset(
            QStringLiteral("Select DanWeiBianHao,%1,%2,%3,%4,%5 FROM KPKZK "
                           "where %6 = 1 and %1 is not null and %1 <> '' ORDER BY DanWeiBianHao ASC")
                .arg(c.invoiceNumber(), c.invoiceAmount(), c.invoiceDate(), c.paid(), c.paymentDate(), c.billed()),
            {}, db::LockType::ForwardOnly);
        // An empty result returns before the list is cleared, so the previous listing and its
        // month stay in place.
        if (rs->isEOF())
            return;
        db::Connection enterprises(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
        // The list, its count and its month are reset together, so registration writes the month
        // the rows were read for.
        ListView1->clear();
        listedCount_ = 0;
        listedMonth_ = month;
        for (; !rs->isEOF(); rs->moveNext()) {
            auto* item = new QTreeWidgetItem(ListView1);
            ++listedCount_;
            const QString number = rs->value(0).toString();
            item->setText(Enterprise, number);
            // Every row starts unticked; with Option2 the default, the unticked rows are the ones
            // registered.
            item->setCheckState(Enterprise, Qt::Unchecked);
            // An enterprise missing from the register is listed without a name.
            item->setText(Name,
                          ui::fieldText(enterprises.scalar(
                              QStringLiteral("Select DanWeiQuangCheng from dw where DanWeiBianHao = ?"), {number})));
            // Value c goes to column Number + c - 1: c = 1 puts the invoice number in Number, c =
            // 3 the invoice date in InvoiceDate, and c = 5 the payment date in PaidOn.
            for (int c = 1; c <= 5; ++c)
                item->setText(Number + c - 1, ui::fieldText(rs->value(c)));
            // The invoice date is kept as a QDate beside its displayed text, so invoiceOf gives
            // the writer a date that is not parsed back from formatted text.
            item->setData(InvoiceDate, InvoiceDateRole, rs->value(3).toDate());
        }
        fitColumns();
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

QList<QTreeWidgetItem*> frmPLDZDJ::selectedItems() const
{
    QList<QTreeWidgetItem*> items;
    // Only the first listedCount_ rows are walked, and never more than the list actually holds.
    for (int i = 0; i < listedCount_ && i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        const bool ticked = item->checkState(Enterprise) == Qt::Checked;
        // The row is taken when the radio state equals its tick state: ticked rows with Option1,
        // unticked rows with Option2.
        if (Option1->isChecked() == ticked)
            items << item;
    }
    return items;
}

invoicePayment::Invoice frmPLDZDJ::invoiceOf(const QTreeWidgetItem* item) const
{
    // Built from the row and listedMonth_, not from the month box, which may have been edited
    // since the listing.
    invoicePayment::Invoice invoice;
    invoice.enterprise = item->text(Enterprise);
    invoice.month = listedMonth_;
    invoice.number = item->text(Number);
    invoice.invoiceDate = item->data(InvoiceDate, InvoiceDateRole).toDate();
    return invoice;
}

bool frmPLDZDJ::paymentDateAccepted(const QDate& date)
{
    // Checked for every invoice it would date before one is written: the batch is registered whole
    // or not begun. An invoice listed as paid keeps its date and is not dated again.
    QStringList refused;
    for (const QTreeWidgetItem* item : selectedItems()) {
        // A paid text that is empty or 0 counts as unpaid; any other value marks a row whose
        // invoice date is not checked, because that row is not dated again.
        const QString paid = item->text(Paid).trimmed();
        if (!paid.isEmpty() && paid != QStringLiteral("0"))
            continue;
        const QString refusal = invoicePayment::paymentDateRefusal(invoiceOf(item), date);
        if (!refusal.isEmpty())
            refused << refusal;
    }
    if (!refused.isEmpty()) {
        // At most ten refusals are listed: with 13 refused, the first 10 are shown, followed by a
        // line giving the total of 13.
        constexpr int shown = 10;
        QString text = refused.mid(0, shown).join(QLatin1Char('\n'));
        if (refused.size() > shown)
            text += QStringLiteral("\n……共 %1 张发票的开票日期晚于到账日期。").arg(refused.size());
        ui::msgBox(text + QStringLiteral("\n没有登记任何发票。"), ui::Buttons::Ok, ui::Icon::Warning,
                   QString::fromUtf8(ui::appTitle), this);
        return false;
    }
    const QDate today = calendar::today();
    // A date after today is not refused but confirmed: a No answer stops the batch before any
    // write.
    return !invoicePayment::isAfterToday(date, today) ||
        ui::askYesNo(invoicePayment::afterTodayQuestion(date, today), QString::fromUtf8(ui::appTitle), this);
}

void frmPLDZDJ::Command2_Click()
{
    if (Text2->text().isEmpty()) {
        ui::inform(QString::fromUtf8("到账日期错误！"), this);
        return;
    }
    // The date is read strictly before anything is written: 2003-5-9 is stored as 2003-05-09, and a
    // text that is no date writes nothing.
    if (!convert::isDate(Text2->text())) {
        ui::inform(QString::fromUtf8(dateCheckMessage), this);
        return;
    }
    const QDate date = convert::toDate(Text2->text());
    // With no listing there is nothing to register; this is checked after the date, so a bad date
    // is still reported.
    if (listedCount_ == 0)
        return;
    if (!paymentDateAccepted(date))
        return;
    // Counts the invoices the writer declined because they were already paid; it feeds both the
    // closing notice and any stop message.
    int kept = 0;
    bool registering = false; // an invoice's registration begun, so a failure is that invoice's
    const auto keptText = [&kept] {
        return QStringLiteral("%1 张发票已经到账，保留原来的到账日期，这次没有登记。要更正到账日期，请用“到账”。")
            .arg(kept);
    };
    // Each invoice is registered on its own: a stop at one leaves those before it registered and the
    // others as they were, which the list shows row by row.
    const auto stoppedText = [&](const QString& why) {
        QString text = why;
        if (registering)
            text += QStringLiteral("\n列表中在它之前的发票已经登记，它和它之后的发票没有登记。");
        if (kept > 0)
            text += QLatin1Char('\n') + keptText();
        return text;
    };
    try {
        // One writer serves the whole batch, opened for the session's working year.
        invoicePayment::Writer writer(programData(), session().workMonth.year());
        for (QTreeWidgetItem* item : selectedItems()) {
            const invoicePayment::Invoice invoice = invoiceOf(item);
            // Set before each write, so a stop after it reports that earlier rows were registered;
            // if opening the writer fails, it stays false and no earlier rows are mentioned.
            registering = true;
            // An invoice paid already keeps its date: it decides the paid-late fee. 到账 corrects it.
            const invoicePayment::Recorded recorded =
                writer.record(invoice, {.paid = 1, .date = date, .onlyUnpaid = true});
            // A written row shows paid 1 and the new date in ISO form; a declined row shows the
            // paid flag and date the writer reports the invoice already holds.
            if (recorded.written) {
                item->setText(Paid, QStringLiteral("1"));
                item->setText(PaidOn, convert::formatIsoDate(date));
            } else {
                ++kept;
                item->setText(Paid, ui::fieldText(recorded.paid));
                item->setText(PaidOn, ui::fieldText(recorded.paidOn));
            }
        }
    } catch (const invoicePayment::Stale& e) {
        // Columns are refitted on every way out, so the dates written before the stop show whole.
        fitColumns();
        // A Stale stop is given as a notice asking the user to list again before registering.
        ui::inform(stoppedText(e.description() + QStringLiteral("请重新列出（显示开票单位）后再登记。")), this);
        return;
    } catch (const std::exception& e) {
        fitColumns();
        ui::showError(stoppedText(platform::describe(e)), this);
        return;
    }
    fitColumns();
    // Already-paid invoices are reported only when the whole batch has gone through.
    if (kept > 0)
        ui::inform(keptText(), this);
}
