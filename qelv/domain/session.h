#pragma once
// What a login decides, as one value: who works, on which month, with which invoice date, for which
// payee, under which late-fee terms and under which bureau's name. The login and the settings windows
// make a new one; a window keeps the session it opened under until it closes, and the rules below take
// the session, or the values they need of it, as arguments. Nothing in this library keeps a current one.
#include "qelv/domain/late_fee.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>

// The bureau collections are paid to, as its row in hbj gives it.
struct Payee {
    QString name;
    QString account;
    QString bank = QStringLiteral("农行");
    QString collectionId; // the payee's identity on the bank's encryption card (WeiTuoID)
};

// The payee as a row of hbj gives it (DanWeiMingCheng, ZhangHao, KaiHuYingHang, WeiTuoID, read by
// `field`): a field that is Null or empty keeps what `current` holds.
Payee payeeFromRow(const Payee& current, const std::function<QVariant(const QString& field)>& field);

// The late-fee terms, LateFeeTerms and their reader lateFeeTermsFromRow, stand with the late-fee rule
// (late_fee.h): a new term is read and counted there.

struct Session {
    QString userName;
    QDate workMonth; // only its year and month count
    QDate invoiceDate; // of every invoice, notice and collection document; the late fee's reference day
    Payee payee;
    LateFeeTerms lateFee;
    QString orgName; // the bureau's own name, for captions and report titles

    // Whether both work on the same operating month with the same invoice date: what decides which
    // files and columns a window writes and which date its documents carry.
    bool sameMonthAs(const Session& other) const
    {
        return workMonth.year() == other.workMonth.year() && workMonth.month() == other.workMonth.month() &&
            invoiceDate == other.invoiceDate;
    }
};
