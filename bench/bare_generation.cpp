/*
 * Computes, with bare SQLite statements and integer money, the fee items, late fees and printed
 * amount forms that the runs compute. Amounts are Units, ten-thousandths of a yuan: storedAmount
 * and computedAmount bring doubles into Units, and wholeFen rounds them to whole fen before the
 * text functions spell them. FeeReader loads every assignment once in its constructor, and read
 * then asks the caller for each assignment's month Record. lateFee reads and updates one
 * enterprise's ledger table and appends the rows it charged; Marks::add records such rows, and
 * Marks::setBackEarlier first undoes the previous run of the same month and kind.
 */
#include "bench/bare_generation.h"

#include "platform/db/connection.h"

#include <QSet>
#include <QTime>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace bare {

Units storedAmount(double yuan)
{
    // llround sends halves away from zero, so a product landing exactly on 2.5 units becomes 3.
    return std::llround(yuan * 10000.0);
}

Units computedAmount(double yuan)
{
    // nearbyint follows the floating rounding mode, by default to nearest with ties to even, so an
    // exact 2.5 becomes 2 here where storedAmount gives 3.
    return static_cast<Units>(std::nearbyint(yuan * 10000.0));
}

Units wholeFen(Units amount)
{
    // Integer division truncates toward zero, so q and r share the sign of amount and the tie rule
    // is mirrored for negatives: 150 gives 200, 250 gives 200, -150 gives -200.
    Units q = amount / 100;
    const Units r = amount % 100;
    if (r > 50 || (r == 50 && q % 2 != 0))
        ++q;
    else if (r < -50 || (r == -50 && q % 2 != 0))
        --q;
    return q * 100;
}

QString moneyText(Units amount)
{
    // The magnitude is negated as unsigned, which is defined for every Units value; the sign is
    // put back in front at the end.
    bool negative = amount < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(amount) : amount;
    std::uint64_t whole = magnitude / 10000;
    const int rest = static_cast<int>(magnitude % 10000);
    int cents = rest / 100;
    // The last two ten-thousandths digits round the cents half up, and a carry to 100 cents rolls
    // into the yuan: 9950 units give "1.00", and 12345678 give "1234.57".
    if (rest % 100 >= 50 && ++cents == 100) {
        cents = 0;
        ++whole;
    }
    // A negative amount that rounds to zero prints "0.00", not "-0.00": -40 units, for example.
    if (whole == 0 && cents == 0)
        negative = false;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(whole) + QLatin1Char('.') +
        QLatin1Char(static_cast<char>('0' + cents / 10)) + QLatin1Char(static_cast<char>('0' + cents % 10));
}

QString plainText(Units amount)
{
    const bool negative = amount < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(amount) : amount;
    QString text = QString::number(magnitude / 10000);
    // Trailing zeros of the four decimals are dropped, and the rest is padded back to its
    // remaining width: rest 5000 ends as "5" (12345000 gives "1234.5"), rest 5 stays "0005" (10005
    // gives "1.0005"), and rest 0 prints no point.
    if (int rest = static_cast<int>(magnitude % 10000); rest != 0) {
        int places = 4;
        for (; rest % 10 == 0; rest /= 10)
            --places;
        text += QLatin1Char('.') + QStringLiteral("%1").arg(rest, places, 10, QLatin1Char('0'));
    }
    return negative ? QLatin1Char('-') + text : text;
}

QString capitals(Units amount)
{
    // numerals is indexed by digit value, and places by the digit's position counted up from the
    // fen digit.
    static const char16_t numerals[] = u"零壹贰叁肆伍陆柒捌玖";
    static const char16_t places[] = u"分角元拾佰仟万拾佰仟";
    // Fractions of a fen are cut off, and zero or negative amounts give fen 0, which skips the
    // loop and returns an empty string.
    const Units fen = amount > 0 ? amount / 100 : 0;
    // This caps fen at ten digits, one for each place mark. Each digit writes at most two
    // characters, so the twenty-character buffer, filled from its end, holds them all.
    if (fen > std::numeric_limits<std::int32_t>::max())
        return QString();
    char16_t out[20];
    int at = 20;
    int p = 0;
    // The text is built right to left, lowest digit first. For 10050 fen: the fen 0 writes
    // nothing, 5 writes the 角 mark and 伍, the zero at 元 writes only that mark, the next zero
    // writes nothing because 元 was just written, and 1 at 佰 gives 壹佰元伍角.
    for (Units n = fen; n > 0; n /= 10, ++p) {
        const auto digit = static_cast<int>(n % 10);
        const char16_t place = places[p];
        if (digit != 0) {
            out[--at] = place;
            out[--at] = numerals[digit];
        } else if (place == u'万' || place == u'元') {
            out[--at] = place;
        } else if (at < 20 && out[at] != u'零' && out[at] != u'元' && out[at] != u'万') {
            out[--at] = u'零';
        }
    }
    // QChar holds one UTF-16 code unit like char16_t. Only the 20 - at characters written are
    // taken.
    return QString(reinterpret_cast<const QChar*>(out + at), 20 - at);
}

std::array<QString, 10> digitColumns(Units amount)
{
    std::array<QString, 10> columns;
    columns.fill(QStringLiteral(" "));
    int c = 9;
    // The amount is rounded to whole fen, and the columns are then filled from the right with its
    // digits. A zero or negative amount leaves all ten blank, and digits past the tenth are
    // dropped. For example, 123456 units round to 1235 fen, which fills columns 6 to 9 with 1, 2,
    // 3 and 5.
    for (Units n = wholeFen(amount) / 100; n > 0 && c >= 0; n /= 10)
        columns[c--] = QString(QLatin1Char(static_cast<char>('0' + n % 10)));
    return columns;
}

Units minimumTopUp(Units total, const std::optional<double>& lowLever, const std::optional<double>& months)
{
    if (!lowLever || !months || total <= 0)
        return 0;
    // LowLever goes through storedAmount, and the product with months is rounded to
    // ten-thousandths and then to whole fen. For example, LowLever 50 over 3 months gives 1500000
    // units, so a total of 1000000 needs a top-up of 500000.
    const Units minimum = wholeFen(computedAmount(static_cast<double>(storedAmount(*lowLever)) / 10000.0 * *months));
    return total < minimum ? minimum - total : 0;
}

QString dateText(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

std::optional<double> Record::value(const QString& column) const
{
    // The first name that matches regardless of case decides. Without a row, found makes the
    // answer none even for a known column.
    for (qsizetype c = 0; c < names.size(); ++c)
        if (names[c].compare(column, Qt::CaseInsensitive) == 0)
            return found ? values[static_cast<std::size_t>(c)] : std::nullopt;
    return std::nullopt;
}

Record readRecord(Statement& select)
{
    Record r;
    // The statement is stepped once, so only the first row is read. names is filled even without a
    // row, and values gets one entry per column in the same order, so indexes line up.
    r.found = select.step();
    for (int c = 0; c < select.columnCount(); ++c) {
        r.names << select.columnName(c);
        if (r.found)
            r.values.push_back(select.isNull(c) ? std::nullopt : std::optional<double>(select.number(c)));
    }
    return r;
}

bool isFigure(const QString& column)
{
    // These four fee columns are excluded by exact name, and the three parts below by occurring
    // anywhere in the name.
    for (const char* fixed : {"收费金额", "加倍收费", "提高收费", "是否单独列为收费项目"})
        if (column.compare(QString::fromUtf8(fixed), Qt::CaseInsensitive) == 0)
            return false;
    for (const char* part : {"修正", "当量", "标准"})
        if (column.contains(QString::fromUtf8(part), Qt::CaseInsensitive))
            return false;
    return !column.isEmpty();
}

namespace {

const QStringList categories{QStringLiteral("废水"), QStringLiteral("废气"), QStringLiteral("废渣"),
                             QStringLiteral("噪声"), QStringLiteral("其它")};

// The constructor and read both key through this function, so a lookup matches when both nocaseKey
// forms match; the newline separates the two parts.
QString assignmentKey(const QString& enterprise, const QString& category)
{
    return db::nocaseKey(enterprise) + QLatin1Char('\n') + db::nocaseKey(category);
}

// A missing value counts as zero. A present one is read as a stored amount and rounded to whole
// fen.
Units fen(const std::optional<double>& v)
{
    return v ? wholeFen(storedAmount(*v)) : 0;
}

struct Cell {
    Units charge = 0, doubled = 0, raised = 0;
    Units sum() const { return charge + doubled + raised; }
};

} // namespace

FeeReader::FeeReader(Connection& db, const QString& schema)
{
    // Ordering by outlet and then ID fixes the order of each assignment list, which read follows
    // when it lists separate items.
    Statement all(db,
                  QStringLiteral("select DanWeiBianHao, WuRanWuBianHao, WuRanWuMingCheng, LeiXing, PaiWuKou, "
                                 "FenLei from %1.dwwrw order by PaiWuKou, ID")
                      .arg(schema));
    // Kind and outlet come from integer columns. The table name joins WRW, the first two columns
    // and the outlet number.
    while (all.step())
        assignments_[assignmentKey(all.text(0), all.text(5))]
            << Assignment{QStringLiteral("WRW") + all.text(0) + all.text(1) + QString::number(all.integer(4)),
                          all.text(2), static_cast<int>(all.integer(3)), static_cast<int>(all.integer(4))};
}

Fees FeeReader::read(const QString& enterprise, const std::function<const Record&(const QString& table)>& record) const
{
    Fees fees;
    // Categories are visited in the fixed list order. A category with no assignments for the
    // enterprise adds nothing.
    for (const QString& category : categories) {
        const auto found = assignments_.constFind(assignmentKey(enterprise, category));
        if (found == assignments_.constEnd())
            continue;
        Units charges = 0, doubled = 0, raised = 0;
        std::map<std::pair<int, int>, Cell> largest;
        QList<FeeItem> separate;
        for (const Assignment& a : *found) {
            const Record& w = record(a.table);
            const auto charge = w.value(QStringLiteral("收费金额"));
            const auto twice = w.value(QStringLiteral("加倍收费"));
            const auto more = w.value(QStringLiteral("提高收费"));
            if (a.kind == 1) {
                // For kind 1 the flag decides where the charge goes. Nonzero moves it straight
                // into the total and, when above zero, into an item named after the pollutant;
                // zero adds it to the category's charge. Without the flag value the charge is left
                // out, but doubled and raised are still added.
                if (const auto own = w.value(QStringLiteral("是否单独列为收费项目"))) {
                    if (*own != 0) {
                        const Units c = fen(charge);
                        fees.total += c;
                        if (c > 0)
                            separate << FeeItem{a.name, c, true};
                    } else {
                        charges += fen(charge);
                    }
                }
                doubled += fen(twice);
                raised += fen(more);
            } else {
                // Other kinds keep only one assignment per kind and outlet, the one with the
                // largest sum of the three parts. The strict comparison keeps the earliest of
                // equal sums.
                const Cell candidate{fen(charge), fen(twice), fen(more)};
                Cell& cell = largest[{a.kind, a.outlet}];
                if (cell.sum() < candidate.sum())
                    cell = candidate;
            }
        }
        fees.items << separate;
        Cell cells;
        for (const auto& [key, cell] : largest) {
            cells.charge += cell.charge;
            cells.doubled += cell.doubled;
            cells.raised += cell.raised;
        }
        fees.doubled += doubled + cells.doubled;
        fees.raised += raised + cells.raised;
        const Units categoryCharge = charges + cells.charge;
        // The total takes the category's charge and every doubled and raised part, on top of the
        // separate charges added above. The category item shows only the charge, and only when it
        // is above zero.
        fees.total += categoryCharge + doubled + cells.doubled + raised + cells.raised;
        if (categoryCharge > 0)
            fees.items << FeeItem{category, categoryCharge, false};
    }
    return fees;
}

namespace {

// A stored date as a day number, its time of day the fraction.
double dayNumber(const QString& stored)
{
    // The first ten characters are read as an ISO date. Julian days let two stored dates subtract
    // to a day count.
    double day = static_cast<double>(QDate::fromString(stored.left(10), Qt::ISODate).toJulianDay());
    if (stored.size() > 11) {
        // A time after the separator adds its fraction of a day, so "12:00:00" adds 0.5. An
        // unparsable time adds nothing.
        const QTime t = QTime::fromString(stored.mid(11), QStringLiteral("H:m:s"));
        if (t.isValid())
            day += t.msecsSinceStartOfDay() / 86400000.0;
    }
    return day;
}

QString quoted(const QString& name)
{
    // Any double quote inside the name is doubled, so it cannot end the quoted identifier.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

Units lateFee(Connection& db, const char* ledgerSchema, const QString& enterprise, const LateFeeTerms& terms,
              QList<MarkedRow>* marked)
{
    const QString table =
        QString::fromLatin1(ledgerSchema) + QLatin1Char('.') + quoted(QStringLiteral("ZNJ") + enterprise);
    const double rate = static_cast<double>(terms.dailyRate);
    Units unpaid = 0;
    {
        // If no unpaid invoice is dated on or before the grace cutoff, or the first such row has
        // no date, the fee is 0 and the ledger is not marked.
        Statement overdue(
            db,
            QStringLiteral("Select * from %1 Where DaoZhangQingKuang=0 AND PiaoJuLeiXing=0 and KaiPiaoRiQi <= ?")
                .arg(table));
        overdue.bind(1, dateText(terms.invoiceDate.addDays(-terms.graceDays)));
        if (!overdue.step() || overdue.isNull(overdue.column(QStringLiteral("KaiPiaoRiQi"))))
            return 0;
        const int amount = overdue.column(QStringLiteral("ShouFeiJinE"));
        do
            unpaid += storedAmount(overdue.number(amount));
        while (overdue.step());
    }
    Units fee = 0;
    {
        // With ascending order, last ends as the latest invoice date before the invoice date.
        Statement earlier(db,
                          QStringLiteral("Select * from %1 where KaiPiaoRiQi<?  Order By KaiPiaoRiQi ASC").arg(table));
        earlier.bind(1, dateText(terms.invoiceDate));
        if (earlier.step()) {
            const int dated = earlier.column(QStringLiteral("KaiPiaoRiQi"));
            QString last;
            do
                last = earlier.text(dated);
            while (earlier.step());
            // The day count runs from that latest invoice to the invoice date, less the grace
            // days, rounded to whole days; only a positive count charges.
            const double days = std::nearbyint(static_cast<double>(terms.invoiceDate.toJulianDay()) - dayNumber(last) -
                                               terms.graceDays);
            // For example, 1000000 units (100 yuan) over 10 days at rate r give 1000 r yuan,
            // rounded to ten-thousandths.
            if (days > 0)
                fee = computedAmount(static_cast<double>(unpaid * static_cast<Units>(days)) / 10000.0 * rate);
        }
    }
    // The select and the update below share this condition, so the rows listed are the rows
    // marked.
    const QString paidCondition = QStringLiteral("DaoZhangQingKuang=1 AND PiaoJuLeiXing=0 and ZNJYiShou =0 AND DaoZhangRiQi IS NOT NULL");
    QList<MarkedRow> rows;
    {
        Statement paid(db, QStringLiteral("Select * from %1 Where %2").arg(table, paidCondition));
        // Without a paid, uncharged row, or when the first one has no invoice date, the fee stands
        // and nothing is marked.
        if (!paid.step())
            return fee;
        const int invoicedAt = paid.column(QStringLiteral("KaiPiaoRiQi"));
        if (paid.isNull(invoicedAt))
            return fee;
        const int numberAt = paid.column(QStringLiteral("FaPiaoBianHao"));
        const int paidAt = paid.column(QStringLiteral("DaoZhangRiQi"));
        const int amountAt = paid.column(QStringLiteral("ShouFeiJinE"));
        do {
            const QString invoiced = paid.text(invoicedAt);
            // Every selected row is listed, including those skipped below or charged nothing,
            // because the update marks them all.
            rows << MarkedRow{paid.text(numberAt), invoiced.left(10)};
            if (paid.isNull(invoicedAt) || paid.isNull(paidAt))
                continue;
            // The fractional days past grace times the rate times the row's amount are added to
            // the running fee, which is rounded to ten-thousandths after every row.
            const double excess = dayNumber(paid.text(paidAt)) - dayNumber(invoiced) - terms.graceDays;
            if (excess > 0)
                fee = computedAmount(static_cast<double>(fee) / 10000.0 +
                                     excess * rate *
                                         (static_cast<double>(storedAmount(paid.number(amountAt))) / 10000.0));
        } while (paid.step());
    }
    // The paid statement was finalized when its block ended. marked is dereferenced, so a caller
    // that reaches this point must pass a list.
    Statement(db, QStringLiteral("Update %1 Set ZNJYiShou = 1 Where %2").arg(table, paidCondition)).run();
    *marked += rows;
    return fee;
}

namespace {

// An empty date binds Null, so that a "? IS NULL" test matches.
void bindDate(Statement& st, int i, const QString& date)
{
    if (date.isEmpty())
        st.bindNull(i);
    else
        st.bind(i, date);
}

} // namespace

// The month is kept as ISO text, and the insert is prepared once; add resets and rebinds it for
// each row.
Marks::Marks(Connection& db, const char* ledgerSchema, int kind, const QDate& month)
    : db_(db),
      ledgerSchema_(ledgerSchema),
      kind_(kind),
      month_(month.toString(Qt::ISODate)),
      insert_(db, QStringLiteral("Insert into %1.ZhiNaJinJiShou (DanWeiBianHao, FaPiaoBianHao, KaiPiaoRiQi, WenShu, "
                                 "YueFen, ShengCheng, DaYinBianHao, DaYinRiQi, JiShou) values (?, ?, ?, ?, ?, 1, NULL, "
                                 "NULL, 1)")
                      .arg(QString::fromLatin1(ledgerSchema)))
{
}

void Marks::setBackEarlier()
{
    // Order matters here: printed charges are kept with ShengCheng 0, the unprinted ones are
    // listed, their ledger rows are set back, and only then are they deleted.
    const QString charges = QString::fromLatin1(ledgerSchema_) + QStringLiteral(".ZhiNaJinJiShou");
    const QString ofMonth = QStringLiteral("WenShu = ? AND date(YueFen) = date(?)");
    {
        Statement kept(db_, QStringLiteral("update %1 set ShengCheng = 0 where %2 and DaYinBianHao is not null")
                                .arg(charges, ofMonth));
        kept.bind(1, std::int64_t{kind_}).bind(2, month_).run();
    }
    QList<std::pair<QString, MarkedRow>> rows;
    {
        Statement all(db_, QStringLiteral("select DanWeiBianHao, FaPiaoBianHao, KaiPiaoRiQi from %1 where %2 and "
                                          "DaYinBianHao is null and JiShou <> 0 order by rowid")
                               .arg(charges, ofMonth));
        all.bind(1, std::int64_t{kind_}).bind(2, month_);
        while (all.step())
            rows << std::pair{all.text(0), MarkedRow{all.text(1), all.isNull(2) ? QString() : all.text(2).left(10)}};
    }
    // The ledgers' names read once, as the program reads them.
    QSet<QString> ledgers;
    if (!rows.isEmpty()) {
        // Table names are read only when there is something to set back, and they are keyed
        // through nocaseKey like the lookups below.
        Statement names(db_, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'")
                                 .arg(QString::fromLatin1(ledgerSchema_)));
        while (names.step())
            ledgers.insert(db::nocaseKey(names.text(0)));
    }
    for (const auto& [enterprise, row] : std::as_const(rows)) {
        const QString ledger = QStringLiteral("ZNJ") + enterprise;
        // A charge whose ledger table is missing is skipped, so no statement is prepared on that
        // table.
        if (!ledgers.contains(db::nocaseKey(ledger)))
            continue;
        // The date is compared through date(), so stored times don't matter. Parameters 2 and 3
        // both carry it, so a Null date matches a Null stored date.
        Statement back(db_,
                       QStringLiteral("Update %1.%2 Set ZNJYiShou = 0 Where ZNJYiShou <> 0 AND FaPiaoBianHao = ? "
                                      "AND (date(KaiPiaoRiQi) = date(?) OR (KaiPiaoRiQi IS NULL AND ? IS NULL))")
                           .arg(QString::fromLatin1(ledgerSchema_), quoted(ledger)));
        back.bind(1, row.number);
        bindDate(back, 2, row.date);
        bindDate(back, 3, row.date);
        back.run();
    }
    // The delete comes only after the list above was read from these rows and their ledger rows
    // were set back.
    Statement gone(db_, QStringLiteral("delete from %1 where %2 and DaYinBianHao is null").arg(charges, ofMonth));
    gone.bind(1, std::int64_t{kind_}).bind(2, month_).run();
}

void Marks::add(const QString& enterprise, const QList<MarkedRow>& rows)
{
    for (const MarkedRow& row : rows) {
        // reset clears the previous row's bindings, so no value carries over between rows.
        insert_.reset().bind(1, enterprise).bind(2, row.number);
        bindDate(insert_, 3, row.date);
        insert_.bind(4, std::int64_t{kind_}).bind(5, month_).run();
    }
}

} // namespace bare
