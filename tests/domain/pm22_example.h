#pragma once
// A request to PM22 as the tests of its record and of its exchange start from: invoice 123 of 5 March
// 2003 for 1234.50 yuan.
#include "qelv/domain/pm22_record.h"

namespace pm22Tests {

inline pm22::Request baseRequest()
{
    pm22::Request r;
    r.invoiceNumber = QStringLiteral("123");
    r.invoiceDate = QDate(2003, 3, 5);
    r.payeeAccount = QStringLiteral("03-123456789");
    r.payerAccount = QStringLiteral("6228480012345678");
    r.amountFen = 123450;
    r.agreementNumber = QStringLiteral("XY2003-01");
    r.collectionId = QStringLiteral("4321");
    return r;
}

} // namespace pm22Tests
