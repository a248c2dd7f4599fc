#pragma once
// The month columns of the billing-control table KPKZK, by name: `billingColumns::Month m(5)` gives
// M5, M5N, M5P, ... for May. Every reader and writer of a month's column names it here, so that a
// search for a column's meaning (`invoiceNumber`) finds them all; no statement spells "M%1P".
//
// The names are plain (M5P): quote them with db::quoteIdentifier where a statement needs it.
#include <QString>
#include <QStringList>

namespace billingColumns {

class Month {
public:
    // `month` from 1 to 12; anything else is a fault of the caller (std::out_of_range).
    explicit Month(int month);

    int number() const { return month_; }

    QString billed() const { return name(""); } // M<m>: billed this month (yes/no)
    QString monthsCovered() const { return name("N"); } // M<m>N
    QString periodRemark() const { return name("B"); } // M<m>B
    QString invoiceNumber() const { return name("P"); } // M<m>P
    QString invoiceAmount() const { return name("M"); } // M<m>M
    QString amountInCapitals() const { return name("CM"); } // M<m>CM
    QString invoiceDate() const { return name("DATE"); } // M<m>DATE
    QString lateFee() const { return name("MBZJ"); } // M<m>MBZJ: the late fee on the invoice
    QString paid() const { return name("MD"); } // M<m>MD (yes/no)
    QString paymentDate() const { return name("DDATE"); } // M<m>DDATE

    // The month's columns in the table's order. A new column is named above and listed here, and made
    // in the yearly template (data/sql/QELVKZTMP.MDB.sql) and by a step of the billing file's layout
    // (data_layouts.cpp): nothing else lists them.
    QStringList all() const
    {
        return {billed(),           monthsCovered(), periodRemark(), invoiceNumber(), invoiceAmount(),
                amountInCapitals(), invoiceDate(),   lateFee(),      paid(),          paymentDate()};
    }

private:
    QString name(const char* suffix) const;
    int month_;
};

// A column of a month, for code that walks the same columns through every month:
// `for (Column c : {&Month::invoiceNumber, &Month::invoiceAmount}) ... (month.*c)()`.
using Column = QString (Month::*)() const;

} // namespace billingColumns
