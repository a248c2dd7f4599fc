// The request record PM22 reads, byte for byte, with its field table, and the first field of an answer.
#include "platform/convert/convert.h"
#include "qelv/domain/pm22_record.h"
#include "tests/domain/pm22_example.h"

#include <functional>
#include <gtest/gtest.h>

using pm22Tests::baseRequest;

namespace {

QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
}

// A record with one field's bytes replaced, where the field table places the field.
QByteArray with(QByteArray record, pm22::FieldId field, const QByteArray& bytes)
{
    // QByteArray::replace swaps exactly the field's width at its offset, so passing bytes of that
    // width keeps the record at 136; the record is taken by value, so kBase itself stays
    // unchanged.
    return record.replace(pm22::offset(field), pm22::width(field), bytes);
}

// One record case: label names it in the test output, change edits a copy of baseRequest(), and
// expected is the 136 bytes the edited request must give.
struct RecordCase {
    const char* label;
    std::function<void(pm22::Request&)> change;
    QByteArray expected; // without the carriage return
};

// Lets the parameterized test print a case by its label, since a std::function has no printer of
// its own.
void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.label;
}

// The seven fields at their widths: invoice number 8 digits zero-padded, date 8 as yyyyMMdd, payee
// and payer accounts 32 each padded with blanks, amount 16 digits zero-padded, agreement 20 padded
// with blanks, collection ID 20 zero-padded; 8+8+32+32+16+20+20 = 136.
const QByteArray kBase = QByteArray("00000123") + "20030305" + "03-123456789" + blanks(20) + "6228480012345678" +
    blanks(16) + "0000000000123450" + "XY2003-01" + blanks(11) + "00000000000000004321";

class RequestRecord : public ::testing::TestWithParam<RecordCase> { };

TEST_P(RequestRecord, IsTheSevenFieldsIn136BytesAndACarriageReturn)
{
    pm22::Request r = baseRequest();
    GetParam().change(r);
    const QByteArray record = pm22::requestRecord(r);
    // 137 is the 136 field bytes and the record's closing carriage return, with no line feed after
    // it.
    EXPECT_EQ(record.size(), 137);
    EXPECT_TRUE(record.endsWith('\r'));
    EXPECT_FALSE(record.contains('\n'));
    EXPECT_EQ(record.chopped(1), GetParam().expected);
}

// In the Chinese agreement case, "协议01" is four characters but six GB bytes (2+2+1+1), so 14
// blanks fill the 20-byte field: width is counted in bytes, not characters.
INSTANTIATE_TEST_SUITE_P(
    Fields, RequestRecord,
    ::testing::Values(
        RecordCase{"invoice 123, 5 March 2003, 1234.5 yuan", [](pm22::Request&) {}, kBase},
        RecordCase{"0.07 yuan is 7 fen", [](pm22::Request& r) { r.amountFen = pm22::amountInFen("0.07"); },
                   with(kBase, pm22::AmountInFen, "0000000000000007")},
        RecordCase{"1234.5 from the list's text", [](pm22::Request& r) { r.amountFen = pm22::amountInFen("1234.5"); },
                   kBase},
        RecordCase{"every field full",
                   [](pm22::Request& r) {
                       // Each value exactly fills its field, so no padding appears and the record
                       // is the plain concatenation of the values.
                       r.invoiceNumber = QStringLiteral("87654321");
                       r.invoiceDate = QDate(2003, 12, 31);
                       r.payeeAccount = QString(32, '1');
                       r.payerAccount = QString(32, '2');
                       // The largest int, which still fits the 16-digit amount field as
                       // "0000002147483647".
                       r.amountFen = 2147483647;
                       r.agreementNumber = QString(20, 'A');
                       r.collectionId = QString(20, '9');
                   },
                   QByteArray("87654321") + "20031231" + QByteArray(32, '1') + QByteArray(32, '2') +
                       "0000002147483647" + QByteArray(20, 'A') + QByteArray(20, '9')},
        RecordCase{"a Chinese agreement number counts two bytes a character",
                   [](pm22::Request& r) { r.agreementNumber = QStringLiteral("协议01"); },
                   with(kBase, pm22::AgreementNumber, convert::toGb(QStringLiteral("协议01")) + blanks(14))},
        RecordCase{"empty accounts and agreement are blanks, an empty ID zeros",
                   [](pm22::Request& r) {
                       // Cleared text fields come out as blanks, but the cleared collection ID
                       // comes out as 20 zeros, because the ID is padded with zeros from the left.
                       r.payerAccount.clear();
                       r.agreementNumber.clear();
                       r.collectionId.clear();
                   },
                   with(with(with(kBase, pm22::PayerAccount, blanks(32)), pm22::AgreementNumber, blanks(20)),
                        pm22::CollectionId, QByteArray(20, '0'))}));

// A request one field spoils; field is the name the refusal must carry, both as field() and inside
// its description.
struct TooLongCase {
    const char* label;
    std::function<void(pm22::Request&)> change;
    QString field;
};

void PrintTo(const TooLongCase& c, std::ostream* os)
{
    *os << c.label;
}

class RefusedField : public ::testing::TestWithParam<TooLongCase> { };

TEST_P(RefusedField, IsNamedAndNoRecordIsMade)
{
    pm22::Request r = baseRequest();
    GetParam().change(r);
    // requestRecord must throw FieldError; a normal return is reported through ADD_FAILURE, and
    // any other exception escapes and fails the test.
    try {
        pm22::requestRecord(r);
        ADD_FAILURE() << "no refusal";
    } catch (const pm22::FieldError& e) {
        EXPECT_EQ(e.field(), GetParam().field);
        EXPECT_TRUE(e.description().contains(GetParam().field)) << e.description().toStdString();
    }
}

// The byte count decides: 31 digits plus one Chinese character is 32 characters but 33 GB bytes,
// and ten Chinese characters plus '1' is 21 bytes. A zero or negative amount and a null date are
// refused as well.
INSTANTIATE_TEST_SUITE_P(
    Fields, RefusedField,
    ::testing::Values(
        TooLongCase{"a nine-digit invoice number", [](pm22::Request& r) { r.invoiceNumber = "123456789"; },
                    QStringLiteral("发票编号")},
        TooLongCase{"a payee account of 33", [](pm22::Request& r) { r.payeeAccount = QString(33, '1'); },
                    QStringLiteral("收款人账号")},
        TooLongCase{"a Chinese character in a 32-character payer account",
                    [](pm22::Request& r) { r.payerAccount = QString(31, '2') + QStringLiteral("农"); },
                    QStringLiteral("付款人账号")},
        TooLongCase{"an agreement number of 21", [](pm22::Request& r) { r.agreementNumber = QString(21, 'A'); },
                    QStringLiteral("协议号")},
        TooLongCase{"ten Chinese characters and one more in the agreement",
                    [](pm22::Request& r) { r.agreementNumber = QStringLiteral("协议协议协议协议协议1"); },
                    QStringLiteral("协议号")},
        TooLongCase{"a collection ID of 21", [](pm22::Request& r) { r.collectionId = QString(21, '9'); },
                    QStringLiteral("委托收款ID")},
        TooLongCase{"no amount", [](pm22::Request& r) { r.amountFen = 0; }, QStringLiteral("委托金额")},
        TooLongCase{"a negative amount", [](pm22::Request& r) { r.amountFen = -5; }, QStringLiteral("委托金额")},
        TooLongCase{"no invoice date", [](pm22::Request& r) { r.invoiceDate = QDate(); }, QStringLiteral("开票日期")}));

// Rounding is half away from zero: "0.005" is 0.5 fen, giving 1; "1234.5649" is 123456.49 fen,
// giving 123456. 21474836.47 is the int maximum in fen and one fen more is a FieldError, while
// text that is no number fails earlier with convert::Error.
TEST(AmountInFen, TheListsTextWithTwoDecimalsTimesAHundred)
{
    EXPECT_EQ(pm22::amountInFen("1234.5"), 123450);
    EXPECT_EQ(pm22::amountInFen("0.07"), 7);
    EXPECT_EQ(pm22::amountInFen("0.005"), 1) << "halves away from zero, as 0.00 shows it";
    EXPECT_EQ(pm22::amountInFen("1234.5649"), 123456);
    EXPECT_EQ(pm22::amountInFen("21474836.47"), 2147483647);
    EXPECT_THROW(pm22::amountInFen("21474836.48"), pm22::FieldError);
    EXPECT_THROW(pm22::amountInFen("abc"), convert::Error);
}

struct FieldCase {
    const char* label;
    QByteArray answer;
    QString field;
};

void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.label;
}

class FirstField : public ::testing::TestWithParam<FieldCase> { };

// firstField skips leading blanks and tabs; an unquoted field stops at a comma or line end with
// trailing blanks dropped, and a quoted field may hold commas but never runs past its line, even
// unclosed. An empty line first, an empty answer or blanks only give an empty field, and GB bytes
// are returned as decoded text.
TEST_P(FirstField, IsWhatASequentialReadGives)
{
    EXPECT_EQ(pm22::firstField(GetParam().answer), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FirstField,
    ::testing::Values(FieldCase{"quoted with a rest", "\"8812345\",20030305,1\r\n", "8812345"},
                      FieldCase{"quoted with a comma inside", "\"88,12\",x\r\n", "88,12"},
                      FieldCase{"leading blanks", "   \t\"4711\",1\r\n", "4711"},
                      FieldCase{"unquoted with a rest", "4711 ,rest\r\n", "4711"},
                      FieldCase{"unquoted to the line end", "  4711\r\nsecond line", "4711"},
                      FieldCase{"unquoted to a lone line feed", "4711\nx", "4711"},
                      FieldCase{"empty quotes", "\"\",1,0\r\n", ""}, FieldCase{"an empty first field", ",4711\r\n", ""},
                      FieldCase{"an empty line first", "\r\n\"4711\"\r\n", ""}, FieldCase{"an empty answer", "", ""},
                      FieldCase{"blanks only", "   ", ""},
                      FieldCase{"an unclosed quote runs to the line end", "\"4711,2\r\n", "4711,2"},
                      FieldCase{"a quoted field ends at its line", "\"AB\r\nmore text\",1\r\n", "AB"},
                      FieldCase{"a quoted field ends at a lone line feed", "\"AB\nCD\"", "AB"},
                      FieldCase{"Chinese bytes", convert::toGb(QStringLiteral("\"密码\",1")), "密码"}));

} // namespace
