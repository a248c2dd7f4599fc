// A collection document's row: one value for each of its columns, in their order.
#include "qelv/domain/collection_document.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "qelv/domain/data_files.h"
#include "tests/fixtures/program_folder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every field is filled with fixed values that both tests reuse. amountFen 123450 is 1234.50,
// which matches the spelled amount.
collectionDocument::Document document()
{
    collectionDocument::Document d;
    d.enterprise = QStringLiteral("0012");
    d.invoiceNumber = QStringLiteral("880001");
    d.invoiceDate = QDate(2003, 3, 5);
    d.payerName = QStringLiteral("甲厂");
    d.payerAccount = QStringLiteral("622848");
    d.payerBank = QStringLiteral("农行城关分理处");
    d.payeeName = QStringLiteral("县环保局");
    d.payeeAccount = QStringLiteral("03-1234");
    d.payeeBank = QStringLiteral("农行示范县支行");
    d.amountInCapitals = QStringLiteral("壹仟贰佰叁拾肆元伍角整");
    d.amountFen = 123450;
    d.agreementNumber = QStringLiteral("XY01");
    d.password = QStringLiteral("0000012300123450");
    return d;
}

// Column -> value, as the row written with columns() and values() into the shipped collection print
// file reads back from it.
QMap<QString, QVariant> byColumn(const collectionDocument::Document& d)
{
    // The shipped template is copied into a temporary directory, so the test never writes to the
    // shipped file. If the copy fails, the failure is reported and an empty map is returned, which
    // makes every later check fail.
    QMap<QString, QVariant> out;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("print.mdb"));
    if (!QFile::copy(fixtures::shippedDir() + QStringLiteral("/Data/") +
                         QString::fromLatin1(dataFiles::collectionTemplate),
                     path)) {
        ADD_FAILURE() << "the shipped collection print file cannot be copied";
        return out;
    }
    const QVariantList values = collectionDocument::values(d);
    const QStringList& columns = collectionDocument::columns();
    // values() and columns() must line up one to one, or the insert would pair values with the
    // wrong columns.
    EXPECT_EQ(values.size(), columns.size());
    QStringList quoted, marks;
    for (const QString& c : columns) {
        // Every column name is quoted, since most of the names are Chinese words and not plain
        // identifiers.
        quoted << db::quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    db::Connection file;
    file.openPath(path);
    file.execute(QStringLiteral("INSERT INTO WTDW (%1) VALUES (%2)").arg(quoted.join(u','), marks.join(u',')), values);
    auto rs = file.openRecordset(QStringLiteral("SELECT * FROM WTDW"), {}, db::LockType::ReadOnly);
    // Comparing the whole list checks the order and also that the file has no extra column.
    EXPECT_EQ(rs->fieldNames(), columns) << "the file has a column for each of the document's, and no other";
    for (const QString& c : rs->fieldNames())
        out.insert(c, rs->value(c));
    return out;
}

// Joins the ten digit columns from 千万 down to 分 into one text. For 123450 fen, this is four blanks
// followed by 123450.
QString digits(const QMap<QString, QVariant>& row)
{
    QString out;
    for (const char* c : {"千万", "百万", "十万", "万", "千", "百", "十", "元", "角", "分"})
        out += row.value(QString::fromUtf8(c)).toString();
    return out;
}

TEST(CollectionDocument, HoldsTheInvoiceThePayerAndThePayeeInItsColumns)
{
    const auto row = byColumn(document());
    EXPECT_EQ(row.value("DanWeiBianHao"), QStringLiteral("0012"));
    EXPECT_EQ(row.value("委托号码"), QStringLiteral("880001"));
    // The date is split into year, month and day texts without leading zeros.
    EXPECT_EQ(row.value("年"), QStringLiteral("2003"));
    EXPECT_EQ(row.value("月"), QStringLiteral("3"));
    EXPECT_EQ(row.value("日"), QStringLiteral("5"));
    EXPECT_EQ(row.value("付款人单位"), QStringLiteral("甲厂"));
    EXPECT_EQ(row.value("付款人账号"), QStringLiteral("622848"));
    EXPECT_EQ(row.value("付款人开户银行"), QStringLiteral("农行城关分理处"));
    EXPECT_EQ(row.value("收款人单位"), QStringLiteral("县环保局"));
    EXPECT_EQ(row.value("收款人账号"), QStringLiteral("03-1234"));
    EXPECT_EQ(row.value("收款人开户银行"), QStringLiteral("农行示范县支行"));
    EXPECT_EQ(row.value("委托金额大写合计"), QStringLiteral("壹仟贰佰叁拾肆元伍角整"));
    EXPECT_EQ(digits(row), QStringLiteral("    123450"));
    // The payment content was never set on the document, so values() must supply it on its own.
    EXPECT_EQ(row.value("款项内容"), QStringLiteral("排污费"));
    EXPECT_EQ(row.value("协议号"), QStringLiteral("XY01"));
    EXPECT_EQ(row.value("委托密码"), QStringLiteral("0000012300123450"));
}

// A null bank and a null spelled amount must reach the file as null, not as empty text. With 7
// fen, only the 分 column holds a digit, and a two-digit month and day stay whole.
TEST(CollectionDocument, KeepsWhatTheFilesLackAndFillsOnlyTheAmountsDigits)
{
    collectionDocument::Document d = document();
    d.payerBank = QVariant();
    d.amountInCapitals = QVariant();
    d.amountFen = 7;
    d.invoiceDate = QDate(2003, 12, 31);
    const auto row = byColumn(d);
    EXPECT_TRUE(row.value("付款人开户银行").isNull());
    EXPECT_TRUE(row.value("委托金额大写合计").isNull());
    EXPECT_EQ(digits(row), QStringLiteral("         7"));
    EXPECT_EQ(row.value("月"), QStringLiteral("12"));
    EXPECT_EQ(row.value("日"), QStringLiteral("31"));
}

} // namespace
