#include "qelv/frame/frmUser.h"

#include "platform/error/error.h"
#include "qelv/domain/data_files.h"
#include "qelv/frame/operator_passwords.h"

#include <QLineEdit>

const DataEntryForm::Design& frmUser::design()
{
    // The password box is not bound to its field: the field keeps a hash, which is no text to show,
    // and what the operator types is hashed only once it goes into the row.
    static const Design d{
        .formName = formName,
        .title = "用户",
        .clientWidth = 5775,
        .clientHeight = 1545,
        .centredOnOwner = false,
        .fileName = dataFiles::setUp,
        .query = "select UserName,PassWord from [User] Order by UserName",
        .fields = {{"UserName", "用户名:", 60}, {.name = "PassWord", .caption = "密码:", .top = 380, .bound = false}}};
    return d;
}

frmUser::frmUser(QWidget* owner)
    : DataEntryForm(design(), owner)
{
    auto* password = passwordBox();
    password->setEchoMode(QLineEdit::Password);
    password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    Form_Load();
}

QLineEdit* frmUser::passwordBox() const
{
    return static_cast<QLineEdit*>(txtFields[1]);
}

void frmUser::adoPrimaryRS_MoveComplete()
{
    DataEntryForm::adoPrimaryRS_MoveComplete();
    passwordBox()->clear();
}

bool frmUser::commitControls()
{
    if (!DataEntryForm::commitControls())
        return false;
    db::Recordset* r = recordset();
    if (!r || r->isBOF() || r->isEOF())
        return true;
    const QString field = QString::fromLatin1(operatorPasswords::passwordField);
    if (const QString typed = passwordBox()->text(); !typed.isEmpty()) {
        r->setValue(field, operatorPasswords::stored(typed));
        passwordBox()->clear();
    }
    // Worded as the table's own refusal of a required field.
    if (mbAddNewFlag && r->value(field).toString().isEmpty())
        throw platform::Refusal(QStringLiteral("字段不能为空：字段“User.PassWord”必须有一个值。"));
    return true;
}

void frmUser::discardControls()
{
    DataEntryForm::discardControls();
    passwordBox()->clear();
}

void frmUser::deleteCurrentRow(db::Recordset& r)
{
    // The table decides, not the recordset: a row added here and not yet written is no operator.
    const bool stored = r.absolutePosition() > 0 && r.editMode() != db::EditMode::Add;
    if (stored && conn_->scalar(QStringLiteral("select count(*) from [User]")).toInt() <= 1)
        throw platform::Refusal(QStringLiteral("不能删除最后一个用户，否则将无人能够登录。"));
    r.deleteCurrent();
}
