/*
 * Builds the fixed-size modal login dialog. It proposes today as the invoice date and the previous
 * month as the operating month, and takes the user name from the environment. OK parses both dates
 * and checks the name and password against the set-up file. On success it writes the user, month
 * and date into the session, loads the payee over the same connection and closes as accepted.
 * Cancel closes as rejected with LoginAccepted cleared.
 */
#include "qelv/frame/frmLogin.h"

#include "platform/calendar/calendar.h"
#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fixed_dialog.h"
#include "qelv/core/Module1.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/session_settings.h"
#include "qelv/frame/operator_passwords.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmLogin::frmLogin(QWidget* owner)
    : QDialog(owner, ui::fixedDialogFlags)
{
    ui::setUpFixedDialog(this,
                         {.formName = "frmLogin",
                          .caption = QStringLiteral("登录"),
                          .clientWidth = 5415,
                          .clientHeight = 2175,
                          .modal = true,
                          .setFlags = false});

    auto* userLabel = ui::control<QLabel>(this, "lblLabels0", 945, 105, 1080, 255, QStringLiteral("用户名(&U):"));
    txtUserName = ui::control<QLineEdit>(this, "txtUserName", 2145, 105, 2325, 270);
    // The label's &U mnemonic moves focus to the user-name box through this buddy link; the
    // password label does the same at &P.
    userLabel->setBuddy(txtUserName);
    auto* passwordLabel = ui::control<QLabel>(this, "lblLabels1", 945, 462, 1080, 248, QStringLiteral("密码(&P):"));
    txtPassword = ui::control<QLineEdit>(this, "txtPassword", 2145, 460, 2325, 270);
    passwordLabel->setBuddy(txtPassword);
    txtPassword->setEchoMode(QLineEdit::Password);
    ui::control<QLabel>(this, "Label1", 960, 812, 975, 255, QStringLiteral("登陆日期:"));
    Text1 = ui::control<QLineEdit>(this, "Text1", 2145, 815, 2325, 270);
    ui::control<QLabel>(this, "Label2", 960, 1170, 975, 255, QStringLiteral("操作月份:"));
    Text2 = ui::control<QLineEdit>(this, "Text2", 2145, 1170, 2325, 270);

    cmdOK = ui::control<QPushButton>(this, "cmdOK", 1215, 1710, 1140, 360, QStringLiteral("确定"));
    cmdOK->setDefault(true);
    cmdCancel = ui::control<QPushButton>(this, "cmdCancel", 2820, 1710, 1140, 360, QStringLiteral("取消"));

    // Tab runs from name through password and both dates, then to OK and Cancel.
    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, Text1);
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);

    // The boxes are filled here, before the dialog is shown, so the proposals are already in place
    // when it opens.
    Form_Load();
    ui::centreOnScreen(this);
}

QString frmLogin::proposedInvoiceDate(const QDate& today)
{
    return convert::formatIsoDate(today);
}

// The month before today, with the month not zero-padded: in March this gives the year followed by
// -2, and in January the previous year followed by -12.
QString frmLogin::proposedWorkMonth(const QDate& today)
{
    const QDate previous = today.addMonths(-1);
    return QStringLiteral("%1-%2").arg(previous.year()).arg(previous.month());
}

void frmLogin::Form_Load()
{
    const QDate today = calendar::today();
    Text1->setText(proposedInvoiceDate(today));
    Text2->setText(proposedWorkMonth(today));
    // qEnvironmentVariable gives an empty string when USER is unset, which leaves the box empty.
    txtUserName->setText(qEnvironmentVariable("USER"));
}

void frmLogin::cmdOK_Click()
{
    try {
        // Both dates are checked before anything is accepted, so a typo is corrected here instead of
        // logging in with today's date.
        const QDate invoiceDate = convert::toDate(Text1->text());
        const QDate workMonth = convert::toDate(Text2->text());

        db::Connection conn(db::DataFile{QString::fromLatin1(dataFiles::setUp)});
        // logIn yields the accepted user name. Otherwise it yields none, and mustBeSetAgain tells
        // a password that has to be set again apart from a wrong one.
        const operatorPasswords::Login login = operatorPasswords::logIn(conn, txtUserName->text(), txtPassword->text());
        const std::optional<QString>& userName = login.userName;
        if (!userName) {
            if (login.mustBeSetAgain)
                ui::msgBox(operatorPasswords::mustBeSetAgainText(txtUserName->text()), ui::Buttons::Ok,
                           ui::Icon::Warning, QStringLiteral("登录"), this);
            else
                ui::msgBox(QStringLiteral("密码错误，再试一次！"), ui::Buttons::Ok, ui::Icon::None,
                           QStringLiteral("登录"), this);
            // The dialog stays open, and focus returns to the password with its text selected, so
            // the next try overwrites it.
            txtPassword->setFocus();
            txtPassword->selectAll();
            return;
        }

        // This is set before the session steps below, so an error in them still ends the dialog as
        // accepted through the catch.
        LoginAccepted = true;
        hide();
        // The session takes the operator and both dates only after the password has been accepted.
        Module1::changeSession([&](Session& s) {
            s.userName = *userName;
            s.workMonth = workMonth;
            s.invoiceDate = invoiceDate;
        });

        // A field left empty keeps the payee's value as it was.
        if (const std::optional<Payee> payee = sessionSettings::payee(conn, Module1::session().payee))
            Module1::changeSession([&payee](Session& s) { s.payee = *payee; });
        else
            ui::inform(QStringLiteral("委托收款单位内容不存在！请填写。"), this);
        done(QDialog::Accepted);
    } catch (const std::exception& e) {
        ui::showError(e, this);
        // Once the login is accepted, a later error still closes the dialog as accepted; an error
        // before that, such as an unreadable date, leaves it open for another try.
        if (LoginAccepted)
            done(QDialog::Accepted);
    }
}

void frmLogin::cmdCancel_Click()
{
    // Cleared, so a caller reading LoginAccepted after a cancel sees a refusal.
    LoginAccepted = false;
    done(QDialog::Rejected);
}
