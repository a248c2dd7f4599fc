#pragma once
// A collection document (委托单) as table WTDW of the month's collection print file holds it: one row per
// enterprise, made from the enterprise's invoice of the month, the register's details of the payer, the
// payee's details and the password PM22 gave for it. Its columns are what the collection layout
// designer offers, so that every field of a layout is a column a document fills.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstdint>

namespace collectionDocument {

// The 24 columns a document fills after DanWeiBianHao, in the order of the shipped layout's IDs: the
// names the layout designer offers for a "字段" row.
const QStringList& fieldNames();

// DanWeiBianHao, then fieldNames(): every column a document fills, in the order of values().
const QStringList& columns();

struct Document {
    QString enterprise; // DanWeiBianHao
    QString invoiceNumber; // 委托号码: the invoice's number as the list shows it
    QDate invoiceDate; // 年, 月, 日
    QString payerName; // 付款人单位: the enterprise's full name as listed
    QString payerAccount; // 付款人账号
    QVariant payerBank; // 付款人开户银行, as the register holds it (Null stays Null)
    QString payeeName, payeeAccount, payeeBank; // 收款人单位, 收款人账号, 收款人开户银行
    QVariant amountInCapitals; // 委托金额大写合计: M<m>CM of the billing row, as it holds it
    std::int32_t amountFen = 0; // one digit a column from 千万 down to 分
    QString agreementNumber; // 协议号
    QString password; // 委托密码
};

// The document's values in the order of columns(): the date's parts as plain numbers without leading
// zeros, the amount one digit a column (columns above its leading digit a blank), 款项内容 "排污费".
QVariantList values(const Document& document);

} // namespace collectionDocument
