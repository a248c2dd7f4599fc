/*
 * Builds an enterprise's fee items. The Reader constructor loads every dwwrw assignment once,
 * grouped by enterprise and category. read() then walks categories() in order and fetches each
 * assignment's four fee columns, either through a dischargeRecords::Cache or by a direct select.
 * Every amount passes through counted(), which rounds with wholeFen() and treats anything below
 * zero as zero, so the items and the total come from the same figures.
 */
#include "qelv/domain/fee_items.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "qelv/domain/discharge_records.h"

#include <map>
#include <utility>

namespace feeItems {

namespace {

// These are the same four names that dischargeFigures leaves out of its figure text.
const char* const chargeColumn = "收费金额";
const char* const doubledColumn = "加倍收费";
const char* const raisedColumn = "提高收费";
const char* const separateColumn = "是否单独列为收费项目";

// One assignment's counted amounts. sum() ranks assignments that share a kind and an outlet.
struct Cell {
    convert::Currency charge, doubled, raised;
    convert::Currency sum() const { return charge + doubled + raised; }
};

// A number goes into a table name as a whole number, so a stored 12.0 gives "12". Text stays as
// stored, and Null adds nothing.
QString numberText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    if (convert::isNumber(v))
        return QString::number(v.toLongLong());
    return v.toString();
}

int wholeOrZero(const QVariant& v)
{
    return v.isNull() ? 0 : convert::toInt32(convert::toDouble(v));
}

// The four fee columns of an assignment's discharge-data row; absent (Null) where the table has no
// row or the column is Null.
struct Record {
    QVariant charge, doubled, raised, separate;
};

// With a cache, the whole row is read and the four columns are picked by name; a table lacking one
// of them throws db::Error. Without a cache, only the four are selected. In both cases a table
// without a row gives four Nulls.
Record readRecord(db::Connection& discharge, dischargeRecords::Cache* records, const QString& table)
{
    if (records) {
        const dischargeRecords::Record& r = records->of(table);
        return {r.value(QString::fromUtf8(chargeColumn)), r.value(QString::fromUtf8(doubledColumn)),
                r.value(QString::fromUtf8(raisedColumn)), r.value(QString::fromUtf8(separateColumn))};
    }
    db::PreparedStatement q(discharge,
                            QStringLiteral("select %1, %2, %3, %4 from %5")
                                .arg(db::quoteIdentifier(QString::fromUtf8(chargeColumn)),
                                     db::quoteIdentifier(QString::fromUtf8(doubledColumn)),
                                     db::quoteIdentifier(QString::fromUtf8(raisedColumn)),
                                     db::quoteIdentifier(QString::fromUtf8(separateColumn)),
                                     db::quoteIdentifier(table)));
    // With no row, the default Record is returned, all four Null, and counted() takes each as
    // zero.
    if (!q.first())
        return {};
    return {q.value(0), q.value(1), q.value(2), q.value(3)};
}

} // namespace

// An amount below zero counts as zero: it would lower the total without a line of its own, since the
// digit columns and the capitals have no minus, and the printed lines would not add up to the total.
convert::Currency counted(const QVariant& value)
{
    // Rounding comes before the sign check. −0.0040 rounds to 0 and stays 0; −0.0060 rounds to
    // −0.01 and is then taken as zero.
    const convert::Currency amount = wholeFen(amountOf(value));
    return amount.units() < 0 ? convert::Currency{} : amount;
}

QStringList categories()
{
    return {QStringLiteral("废水"), QStringLiteral("废气"), QStringLiteral("废渣"), QStringLiteral("噪声"),
            QStringLiteral("其它")};
}

convert::Currency amountOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.userType() == qMetaTypeId<convert::Currency>())
        return value.value<convert::Currency>();
    // Any other type goes through a double, so an amount stored as a float may first land off
    // whole fen.
    return convert::toCurrency(convert::toDouble(value));
}

convert::Currency wholeFen(convert::Currency amount)
{
    const std::int64_t units = amount.units();
    // Division truncates toward zero, so r has the sign of units. For example, −12350 gives q =
    // −123 and r = −50; because q is odd it moves to −124, that is, −1.24.
    std::int64_t q = units / 100;
    const std::int64_t r = units % 100;
    if (r > 50 || (r == 50 && q % 2 != 0))
        ++q;
    else if (r < -50 || (r == -50 && q % 2 != 0))
        --q;
    return convert::Currency::fromUnits(q * 100);
}

convert::Currency minimumTopUp(convert::Currency total, const QVariant& lowLever, const QVariant& months)
{
    // A total at or below zero gets no top-up, even when a minimum is set.
    if (lowLever.isNull() || months.isNull() || total.units() <= 0)
        return {};
    const convert::Currency minimum =
        wholeFen(convert::toCurrency(amountOf(lowLever).toDouble() * convert::toDouble(months)));
    // For example, LowLever 300 and months 3 give a minimum of 900; a total of 850 gets 50, and a
    // total of 950 gets 0.
    return total < minimum ? minimum - total : convert::Currency{};
}

namespace {
// Numbers and categories compare as their columns do (NOCASE: A to Z as a to z, nothing else), so that
// "Ａ01" and "ａ01", two enterprises of the register, keep their own assignments.
QString assignmentKey(const QString& enterprise, const QString& category)
{
    return db::nocaseKey(enterprise) + QLatin1Char('\n') + db::nocaseKey(category);
}
} // namespace

Reader::Reader(db::Connection& enterprises, db::Connection& discharge, dischargeRecords::Cache* records)
    : discharge_(discharge),
      records_(records)
{
    // Ordering by outlet and then ID fills each list in outlet order, with creation order within
    // an outlet; read()'s tie rule depends on this.
    db::PreparedStatement all(
        enterprises,
        QStringLiteral("select DanWeiBianHao, WuRanWuBianHao, WuRanWuMingCheng, LeiXing, PaiWuKou, "
                       "FenLei from dwwrw order by PaiWuKou, ID"));
    for (bool row = all.first(); row; row = all.next()) {
        Assignment a;
        // The number parts are joined with no separator: enterprise 1001, pollutant 5 and outlet 2
        // give "WRW100152".
        a.table =
            QStringLiteral("WRW") + numberText(all.value(0)) + numberText(all.value(1)) + numberText(all.value(4));
        a.name = all.value(2).toString();
        a.kind = wholeOrZero(all.value(3));
        a.outlet = wholeOrZero(all.value(4));
        // An assignment whose FenLei is not one of categories() is loaded but never read.
        assignments_[assignmentKey(all.value(0).toString(), all.value(5).toString())] << a;
    }
}

EnterpriseFees Reader::read(const QString& enterprise)
{
    EnterpriseFees fees;
    for (const QString& category : categories()) {
        // Calculation category 1 adds up; the others keep the largest assignment per outlet.
        convert::Currency charges, doubled, raised;
        // The map's default Cell is all zero, so a candidate whose sum is not above zero never
        // replaces it.
        std::map<std::pair<int, int>, Cell> largest;
        QList<Item> separate;
        const auto found = assignments_.constFind(assignmentKey(enterprise, category));
        // A category with no assignments for this enterprise adds nothing, not even a zero item.
        if (found == assignments_.constEnd())
            continue;
        for (const Assignment& a : *found) {
            const QString& table = a.table;
            const QString& name = a.name;
            const int kind = a.kind;
            const int outlet = a.outlet;
            const Record w = readRecord(discharge_, records_, table);
            if (kind == 1) {
                // With a Null flag, the charge itself is ignored; only the doubled and raised
                // charges count.
                if (!w.separate.isNull()) {
                    if (w.separate.toBool()) {
                        if (w.charge.isNull())
                            throw convert::Error(QStringLiteral("无效使用 Null：%1 的收费金额").arg(table));
                        const convert::Currency c = counted(w.charge);
                        // A separate charge goes straight into the total and stays out of the
                        // category's own charge.
                        fees.total += c;
                        if (c.units() > 0)
                            separate << Item{name, c, true};
                    } else {
                        charges += counted(w.charge);
                    }
                }
                doubled += counted(w.doubled);
                raised += counted(w.raised);
            } else {
                const Cell candidate{counted(w.charge), counted(w.doubled), counted(w.raised)};
                Cell& cell = largest[{kind, outlet}];
                // The comparison is strict, so on a tie the assignment met first, with the lower
                // ID, is kept.
                if (cell.sum() < candidate.sum())
                    cell = candidate;
            }
        }
        // The separate items are listed as met, before their category's item.
        fees.items << separate;
        Cell cells;
        for (const auto& [key, cell] : largest) {
            cells.charge += cell.charge;
            cells.doubled += cell.doubled;
            cells.raised += cell.raised;
        }
        fees.doubled += doubled + cells.doubled;
        fees.raised += raised + cells.raised;
        const convert::Currency categoryCharge = charges + cells.charge;
        // Doubled and raised charges enter the total even when the category has no item. For
        // example, charge 0 and doubled 20 add 20 to the total and list nothing.
        fees.total += categoryCharge + doubled + cells.doubled + raised + cells.raised;
        if (categoryCharge.units() > 0)
            fees.items << Item{category, categoryCharge, false};
    }
    return fees;
}

} // namespace feeItems
