#pragma once
// The operators and their passwords, which the login window checks.
#include "qelv/frame/DataEntryForm.h"

class QLineEdit;

class frmUser : public DataEntryForm {
    Q_OBJECT
public:
    static constexpr const char* formName = "frmUser";
    explicit frmUser(QWidget* owner = nullptr);
    static const Design& design();

    // The password box starts empty on every row: a kept password is never shown.
    void adoPrimaryRS_MoveComplete() override;

protected:
    // A password typed into the box goes into the row as its hash; an empty box keeps the row's
    // password. An operator added without a password is refused: nobody could log in with it.
    bool commitControls() override;
    void discardControls() override;
    // The last operator stays: without one nobody could log in again.
    void deleteCurrentRow(db::Recordset& r) override;

private:
    QLineEdit* passwordBox() const;
};
