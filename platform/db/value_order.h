#pragma once
// Jet's order of values, by which a recordset sorts its rows, filters them and finds one: Null first,
// numbers by value (a text that reads as a number, against a number), dates by time, text as the text
// columns' NOCASE collation orders it (A to Z as a to z, every other character as it is), so that a
// recordset matches and sorts its rows as a query of the same column does. For the layer's own use.
#include <QString>
#include <QVariant>

namespace db {

// No value, or Null; a currency value is never Null.
bool isNullValue(const QVariant& v);
// Below zero, zero or above zero as `a` comes before, with or after `b`.
int compareValues(const QVariant& a, const QVariant& b);
// Equal in that order; Null equals nothing, not even Null, as in SQL.
bool valuesEqual(const QVariant& a, const QVariant& b);
// Texts in the order of SQLite's NOCASE collation: by code point, A to Z taken as a to z.
int compareNocase(QStringView a, QStringView b);

} // namespace db
