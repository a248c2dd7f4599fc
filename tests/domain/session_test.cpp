// The parts of a session read from the settings rows: every window that loads or reloads the session
// reads a row the same way.
#include "platform/convert/convert.h"
#include "qelv/domain/session.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

std::function<QVariant(const QString&)> rowOf(const QHash<QString, QVariant>& row)
{
    return [row](const QString& field) { return row.value(field); };
}

} // namespace

// The switch is a yes/no column read as its type reads it: any number but zero is on, in whatever form
// the row gives it, a numeric text included; the grace days and the rate come with it, whole.
TEST(LateFeeTermsFromRow, TheSwitchIsOnForAnyNumberButZero)
{
    struct Case {
        QVariant stored;
        bool on;
    };
    const Case cases[] = {
        {QVariant(true), true},
        {QVariant(false), false},
        {QVariant(1), true},
        {QVariant(-1), true},
        {QVariant(0), false},
        {QVariant(0.5), true},
        {QVariant(QStringLiteral("1")), true},
        {QVariant(QStringLiteral("0")), false},
        {QVariant(QStringLiteral("0.0")), false},
        {QVariant(QStringLiteral(" 0 ")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        const LateFeeTerms t = lateFeeTermsFromRow(rowOf({{QStringLiteral("ZhiNaJinXiTong"), c.stored},
                                                          {QStringLiteral("QiShiTianShu"), 15},
                                                          {QStringLiteral("BiLi"), 0.002}}));
        EXPECT_EQ(t.on, c.on);
        EXPECT_EQ(t.graceDays, 15);
        EXPECT_FLOAT_EQ(t.dailyRate, 0.002f);
    }
}

TEST(LateFeeTermsFromRow, AValueThatDoesNotConvertIsAnError)
{
    const QHash<QString, QVariant> good = {
        {QStringLiteral("ZhiNaJinXiTong"), 1}, {QStringLiteral("QiShiTianShu"), 15}, {QStringLiteral("BiLi"), 0.002}};
    const std::pair<const char*, QVariant> bad[] = {
        {"ZhiNaJinXiTong", QVariant()}, {"ZhiNaJinXiTong", QStringLiteral("yes")}, {"QiShiTianShu", QVariant()},
        {"QiShiTianShu", 40000},        {"BiLi", QStringLiteral("abc")},
    };
    for (const auto& [field, value] : bad) {
        SCOPED_TRACE(field);
        QHash<QString, QVariant> row = good;
        row.insert(QString::fromLatin1(field), value);
        EXPECT_THROW(lateFeeTermsFromRow(rowOf(row)), convert::Error);
    }
}
