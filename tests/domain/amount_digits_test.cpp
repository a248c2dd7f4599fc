// An amount split into the digit columns of the printed forms.
#include "platform/convert/convert.h"
#include "qelv/domain/amount_digits.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs an amount's text with the ten printed columns it should fill, one character per
// column, with blanks in the unused leading columns.
struct DigitCase {
    const char* amount;
    const char* digits;
};

class AmountDigits : public ::testing::TestWithParam<DigitCase> { };

TEST_P(AmountDigits, FillTheColumnsFromTheLeadingDigitDown)
{
    // The amount becomes a count of fen, and its digits are right-aligned in the ten columns:
    // "1234.56" is 123456 fen, six digits after four blanks. By these cases, half a fen goes to
    // the even fen (123.5 to 124, 122.5 to 122), and a result of zero or less leaves every column
    // blank.
    const auto out = amountDigits::digits(convert::Currency::fromText(QString::fromLatin1(GetParam().amount)));
    QString joined;
    for (const QString& d : out)
        joined += d;
    EXPECT_EQ(joined, QString::fromLatin1(GetParam().digits));
}

INSTANTIATE_TEST_SUITE_P(Amounts, AmountDigits,
                         ::testing::Values(DigitCase{"1234.56", "    123456"}, DigitCase{"0.05", "         5"},
                                           DigitCase{"10.00", "      1000"}, DigitCase{"1.2345", "       123"},
                                           DigitCase{"1.2350", "       124"}, DigitCase{"1.2250", "       122"},
                                           DigitCase{"0.0049", "          "}, DigitCase{"-3", "          "},
                                           DigitCase{"21474836.47", "2147483647"}));

// 21474836.48 is 2147483648 fen, one past the largest signed 32-bit count, so it must throw
// instead of wrapping around.
TEST(AmountDigitsLimit, FromTheEndOf32BitsOfFenIsAnOverflow)
{
    EXPECT_THROW(amountDigits::digits(convert::Currency::fromText(QStringLiteral("21474836.48"))), convert::Error);
}

} // namespace
