// The billing-control columns of a month, by their names.
#include "qelv/domain/billing_columns.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(BillingColumns, EachColumnOfAMonthByItsName)
{
    // A month's ten columns all start with M and the month number, so May gives M5, M5N and so on.
    // A month outside 1 to 12 throws out_of_range, checked here at 0, 13 and -1.
    const billingColumns::Month may(5), december(12);
    EXPECT_EQ(may.all(),
              (QStringList{"M5", "M5N", "M5B", "M5P", "M5M", "M5CM", "M5DATE", "M5MBZJ", "M5MD", "M5DDATE"}));
    EXPECT_EQ(december.invoiceNumber(), QStringLiteral("M12P"));
    EXPECT_EQ(december.paymentDate(), QStringLiteral("M12DDATE"));
    EXPECT_EQ(may.number(), 5);
    for (int month : {0, 13, -1})
        EXPECT_THROW(billingColumns::Month{month}, std::out_of_range) << month;
}

} // namespace
