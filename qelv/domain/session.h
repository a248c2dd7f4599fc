#pragma once
// What a login decides, as one value: who works, on which month, with which invoice date, for which
// payee, under which late-fee terms and under which bureau's name. The login and the settings windows
// make a new one; a window keeps the session it opened under until it closes, and the rules below take
// the session, or the values they need of it, as arguments. Nothing in this library keeps a current one.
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

// The late-fee settings (table znj): whether late fees run, the grace days and the rate a day.
struct LateFeeTerms {
    bool on = false;
    std::int16_t graceDays = 0;
    float dailyRate = 0.0f;
};

// The late-fee terms as a row of znj gives them (ZhiNaJinXiTong, QiShiTianShu, BiLi, read by `field`),
// in that order. The switch is a yes/no value read as the column's type reads it: any number but zero
// is on, whether it comes as a Boolean, a number or a numeric text ("0.0" is off). A value that does
// not convert (Null, letters, days beyond 16 bits) throws convert::Error: the terms are had whole or
// not at all.
LateFeeTerms lateFeeTermsFromRow(const std::function<QVariant(const QString& field)>& field);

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
