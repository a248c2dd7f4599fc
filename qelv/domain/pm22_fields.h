#pragma once
// The fields of the request record that the bank's PM22 program reads, in their order: one table of
// names and widths in bytes, from which the record's writer, the tests' stand-in for PM22 and the tests
// take every offset. Plain C++ without Qt, so that a program of its own (the stand-in) can read it.
#include <array>
#include <cstddef>

namespace pm22 {

enum class Padding { ZerosLeft, BlanksRight };

struct Field {
    const char* name; // for the operator, UTF-8
    int width; // bytes of the code page
    Padding padding;
};

// Indexes into `fields`, in the record's order.
enum FieldId : std::size_t {
    InvoiceNumber,
    InvoiceDate, // yyyymmdd
    PayeeAccount,
    PayerAccount,
    AmountInFen,
    AgreementNumber,
    CollectionId,
    fieldCount
};

inline constexpr std::array<Field, fieldCount> fields{{
    {"发票编号", 8, Padding::ZerosLeft},
    {"开票日期", 8, Padding::ZerosLeft},
    {"收款人账号", 32, Padding::BlanksRight},
    {"付款人账号", 32, Padding::BlanksRight},
    {"委托金额", 16, Padding::ZerosLeft},
    {"协议号", 20, Padding::BlanksRight},
    {"委托收款ID", 20, Padding::ZerosLeft},
}};

// The record's length without its carriage return.
inline constexpr int recordLength = 136;

// Where a field begins in the record, from 0; offset(fieldCount) is where the fields end.
constexpr int offset(std::size_t id)
{
    int at = 0;
    for (std::size_t i = 0; i < id; ++i)
        at += fields[i].width;
    return at;
}

constexpr int width(FieldId id)
{
    return fields[id].width;
}

// PM22 reads the fields at fixed places: a width changed in the table alone would shift every field
// after it.
static_assert(offset(fieldCount) == recordLength, "the widths of the PM22 fields add up to the record's length");

} // namespace pm22
