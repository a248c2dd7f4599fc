// The recordset's calls as its header gives them: each checks the state it needs and hands the work to
// the row store, the write path or the view of filtered and sorted rows.
#include "platform/db/recordset.h"

#include "platform/db/recordset_impl.h"
#include "platform/db/value_order.h"

#include <QMetaMethod>
#include <sqlite3.h>

namespace db {

// --- opening -------------------------------------------------------------------------------------------

std::unique_ptr<Recordset> Connection::openRecordset(const QString& sql, const QVariantList& params, LockType lock)
{
    if (!state_ || state_->closed)
        throw Error(QString::fromUtf8(messages::closed));
    auto impl = std::make_unique<Recordset::Impl>();
    impl->conn = state_;
    impl->sql = sql;
    impl->params = params;
    impl->lock = lock;
    impl->forward = lock == LockType::ForwardOnly;
    impl->load();
    // The settings go into the Impl before load() runs. A query that fails in load() throws with
    // only the Impl made, which the unique_ptr destroys, so no recordset is returned.
    std::unique_ptr<Recordset> rs(new Recordset(std::move(impl)));
    return rs;
}

// The constructor is private, so it is reached with new from Connection, a friend, rather than
// through make_unique.
Recordset::Recordset(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{
    // Impl emits the recordset's signals through q (setCurrent, setPending), so q must point here
    // before any move or edit.
    d->q = this;
}

Recordset::~Recordset() = default;

// --- fields ----------------------------------------------------------------------------------------------

int Recordset::fieldCount() const
{
    return static_cast<int>(d->fields.size());
}

QString Recordset::fieldName(int index) const
{
    d->checkField(index);
    return d->fields[static_cast<std::size_t>(index)].name;
}

int Recordset::fieldIndex(const QString& name) const
{
    // The first name that matches wins. Unlike fieldOrThrow, an absent name gives -1 instead of
    // throwing.
    for (std::size_t i = 0; i < d->fields.size(); ++i)
        if (d->fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

ColumnType Recordset::fieldType(int index) const
{
    d->checkField(index);
    Field& f = d->fields[static_cast<std::size_t>(index)];
    // The declared type is looked up on the first call only. The count of key columns that lookUp
    // reports is not needed here.
    if (!f.looked) {
        int pkColumns = -1;
        d->lookUp(f, &pkColumns);
    }
    return f.type;
}

QStringList Recordset::fieldNames() const
{
    QStringList names;
    for (const Field& f : d->fields)
        names << f.name;
    return names;
}

QVariant Recordset::value(int field) const
{
    d->checkField(field);
    d->requireCurrent();
    // A forward-only recordset reads straight from the running statement's current row, whose
    // columns are the fields in order. It has no pending edits to show.
    if (d->forward) {
        const Field& f = d->fields[static_cast<std::size_t>(field)];
        return valueFromSql(d->stream->get(), field, f.type, f.typed);
    }
    // shown gives the pending value of an edited field, else the value as last read or written.
    return d->shown(d->current(), field);
}

QVariant Recordset::value(const QString& field) const
{
    return value(d->fieldOrThrow(field));
}

void Recordset::setValue(int field, const QVariant& value)
{
    d->checkField(field);
    d->requireCurrent();
    d->requireUpdatable();
    const Field& f = d->fields[static_cast<std::size_t>(field)];
    // A field with no base table is an expression.
    if (f.table.isEmpty())
        throw Error(QStringLiteral("字段“%1”是计算得到的，不能更新。").arg(f.name));
    // Most values need no conversion; those then go on as they are, with no QVariant made and destroyed.
    if ((f.typed || f.type == ColumnType::Counter) && !fitsAsIs(value, f.type, f.size))
        d->setPending(field, valueForColumn(value, f.type, f.size, f.name));
    else
        d->setPending(field, value);
}

void Recordset::setValue(const QString& field, const QVariant& value)
{
    setValue(d->fieldOrThrow(field), value);
}

// --- position --------------------------------------------------------------------------------------------

bool Recordset::isBOF() const
{
    // Forward-only: BOF only when the query gave no row at all (no statement and nothing read
    // past).
    if (d->forward)
        return !d->stream && d->streamed == 0;
    // A deleted current row makes BOF and EOF both false; an empty set makes both true.
    return !d->onDeleted && (d->visible.empty() || d->cur < 0);
}

bool Recordset::isEOF() const
{
    if (d->forward)
        return !d->stream;
    return !d->onDeleted && (d->visible.empty() || d->cur >= d->count());
}

int Recordset::recordCount() const
{
    return d->forward ? -1 : d->count();
}

int Recordset::absolutePosition() const
{
    // streamed counts the rows read past, so the current row is streamed + 1: after two moveNext
    // calls it is 3. With no statement, no row read means an empty result (PosUnknown); otherwise
    // the end was reached (PosEOF).
    if (d->forward)
        return d->stream ? d->streamed + 1 : (d->streamed == 0 ? PosUnknown : PosEOF);
    if (d->onDeleted || d->visible.empty())
        return PosUnknown;
    if (d->cur < 0)
        return PosBOF;
    if (d->cur >= d->count())
        return PosEOF;
    return d->cur + 1;
}

void Recordset::setAbsolutePosition(int position)
{
    d->requireScrollable();
    // Position 3 of 10 becomes index 2; moveToIndex writes the pending edit as a move does.
    if (position < 1 || position > d->count())
        throw Error(QStringLiteral("参数类型不正确，或不在可以接受的范围之内，或与其他参数冲突。"));
    moveToIndex(position - 1);
}

Bookmark Recordset::bookmark() const
{
    d->requireScrollable();
    d->requireCurrent();
    return d->current()->mark;
}

void Recordset::setBookmark(Bookmark mark)
{
    d->requireScrollable();
    // rowOfMark builds the bookmark map on its first call.
    Row* target = d->rowOfMark(mark);
    if (!target || d->indexOf(target) < 0)
        throw Error(QStringLiteral("书签无效。"));
    const bool same = d->hasCurrent() && d->current() == target;
    // Going to the row that is already current must not drop it as an added row left without
    // values. Leaving may still write the row, so gone is checked again afterwards.
    d->leaveRow(!same);
    if (target->gone)
        throw Error(QStringLiteral("书签无效。"));
    d->setCurrent(d->indexOf(target));
}

EditMode Recordset::editMode() const
{
    if (!d->hasCurrent() || d->forward)
        return EditMode::None;
    const Row* r = d->current();
    // An added row reports Add even before any value is set.
    return r->isNew ? EditMode::Add : (r->dirty ? EditMode::InProgress : EditMode::None);
}

bool Recordset::isUpdatable() const
{
    return d->updatable;
}

void Recordset::connectNotify(const QMetaMethod& signal)
{
    // setPending emits rowChanged only while this count is above zero.
    if (signal == QMetaMethod::fromSignal(&Recordset::rowChanged))
        ++d->rowListenerCount;
}

// Qt calls this with its connection lock held, so no QObject function (isSignalConnected among them)
// may be called here: that locks it again and never returns. A disconnection of all signals comes with
// no signal and leaves the count as it is.
void Recordset::disconnectNotify(const QMetaMethod& signal)
{
    // The check against zero keeps the count from going negative.
    if (signal == QMetaMethod::fromSignal(&Recordset::rowChanged) && d->rowListenerCount > 0)
        --d->rowListenerCount;
}

void Recordset::notifyMoveComplete()
{
    emit moveComplete();
}

// --- moves -----------------------------------------------------------------------------------------------

void Recordset::moveFirst()
{
    if (d->forward) {
        // Back to the first row is the query run again.
        if (d->streamed > 0 || !d->stream)
            d->openStream();
        if (!d->stream)
            throw Error(QString::fromUtf8(messages::noCurrentRecord));
        emit moveComplete();
        return;
    }
    // When the write of the pending edit throws, nothing moves.
    d->leaveRow();
    if (d->visible.empty())
        throw Error(QString::fromUtf8(messages::noCurrentRecord));
    d->setCurrent(0);
}

void Recordset::moveLast()
{
    d->requireScrollable();
    d->leaveRow();
    if (d->visible.empty())
        throw Error(QString::fromUtf8(messages::noCurrentRecord));
    d->setCurrent(d->count() - 1);
}

void Recordset::moveNext()
{
    // The EOF check also keeps a finished forward-only query, whose statement is gone, from being
    // stepped.
    if (isEOF())
        throw Error(QString::fromUtf8(messages::noCurrentRecord));
    if (d->forward) {
        ++d->streamed;
        // Dropping the statement at the last row is what makes isEOF true and absolutePosition
        // PosEOF.
        if (!d->stream->step())
            d->stream.reset(); // the statement goes back to the connection at once
        emit moveComplete();
        return;
    }
    d->leaveRow();
    // After a delete, cur already names the row that followed the deleted one. For example,
    // deleting index 4 of 10 leaves cur at 4, and moveNext makes that row current.
    d->setCurrent(d->onDeleted ? d->cur : d->cur + 1);
}

void Recordset::movePrevious()
{
    d->requireScrollable();
    if (isBOF())
        throw Error(QString::fromUtf8(messages::noCurrentRecord));
    d->leaveRow();
    d->setCurrent(d->cur - 1);
}

void Recordset::move(int rows)
{
    // Forward-only moves step one row at a time and stop quietly at EOF. A count of zero or less
    // goes on to requireScrollable, which throws.
    if (d->forward && rows > 0) {
        for (int i = 0; i < rows && !isEOF(); ++i)
            moveNext();
        return;
    }
    d->requireScrollable();
    if (rows == 0) {
        d->requireCurrent();
        // Moving by zero writes the edit but keeps an added row without values, then emits
        // moveComplete again.
        d->leaveRow(false);
        d->setCurrent(d->cur);
        return;
    }
    if ((rows > 0 && isEOF()) || (rows < 0 && isBOF()))
        throw Error(QString::fromUtf8(messages::noCurrentRecord));
    d->leaveRow();
    // From a deleted row, one forward is the row that took its place.
    const qint64 target = static_cast<qint64>(d->cur) + rows - (d->onDeleted && rows > 0 ? 1 : 0);
    d->setCurrent(static_cast<int>(std::clamp<qint64>(target, -1, d->count())));
}

// --- changes ---------------------------------------------------------------------------------------------

void Recordset::addNew()
{
    d->requireUpdatable();
    d->leaveRow();
    // This is the mark of the row current before the add, used by returnAfterRemovedAdd. It is 0
    // when there was none, because real marks start at 1.
    d->markBeforeAdd = d->hasCurrent() ? d->current()->mark : 0;
    Row& r = d->rows.emplace_back();
    r.mark = d->nextMark++;
    r.isNew = true;
    // Every added row shares this all-Null data until it is written; its values live in its
    // pending entries.
    if (d->nullRow.empty())
        for (int i = 0; i < fieldCount(); ++i)
            appendStored(d->nullRow, QVariant());
    r.data = d->nullRow.data();
    // The position is taken before push_back, so it equals the row's index. The added row is shown
    // whatever the filter.
    r.pos = d->count();
    d->visible.push_back(&r);
    // A map not yet built will take this row in when it is built.
    if (d->byMarkMade)
        d->byMark.emplace(r.mark, &r);
    emit rowsReset();
    d->setCurrent(d->count() - 1);
}

void Recordset::update()
{
    d->requireCurrent();
    if (d->forward)
        return;
    Row* r = d->current();
    // A row with nothing pending is not written.
    if (r->isNew || r->dirty)
        d->writeOne(r);
}

void Recordset::cancelUpdate()
{
    if (!d->hasCurrent() || d->forward)
        return;
    Row* r = d->current();
    if (r->isNew) {
        // An added row that was never written exists only here, so cancelling removes it. The
        // current row is then chosen by returnAfterRemovedAdd.
        d->removeRow(r);
        d->returnAfterRemovedAdd();
    } else if (r->dirty) {
        r->clearPending();
        emit rowChanged(d->cur);
    }
}

void Recordset::deleteCurrent()
{
    d->requireCurrent();
    d->requireUpdatable();
    Row* r = d->current();
    if (!r->isNew) {
        emit willChangeRecord();
        const QString table = quoteIdentifier(d->table);
        // The first parameter is the row id; after it come the values that matchClause's delete
        // form compares.
        Statement st(d->connection(), QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, d->matchClause(nullptr)));
        const QVariant rowid(r->rowid);
        std::vector<Statement::Param> params{{&rowid, {}}};
        d->appendMatchValues(*r, nullptr, params);
        st.bind(params.data(), static_cast<int>(params.size()));
        // No row deleted: when nothing remains under the id, the row is already gone and is
        // removed here too. When something remains, the row is kept and RowChanged is thrown.
        if (st.run() == 0) {
            // A row someone else deleted already is just as gone; another under its id is not the row
            // read.
            Statement still(d->connection(), QStringLiteral("SELECT 1 FROM %1 WHERE _rowid_ = ?").arg(table));
            still.bind({rowid});
            if (still.step())
                throw RowChanged(QString::fromUtf8(messages::rowChangedNotDeleted));
        }
    }
    const int index = d->cur;
    d->removeRow(r);
    // removeRow renumbers the rows after it, so the old index now names the following row.
    // onDeleted leaves no row current until the next move.
    d->cur = index;
    d->onDeleted = true;
    emit rowsReset();
}

void Recordset::updateBatch()
{
    if (d->forward)
        return;
    std::vector<Row*> pending;
    // The walk goes over every row, not only the visible ones, so rows hidden by the filter are
    // written too.
    for (Row& r : d->rows)
        if (!r.gone && (r.isNew || r.dirty))
            pending.push_back(&r);
    d->writeRows(pending);
}

void Recordset::setRowCheck(RowCheck check)
{
    d->rowCheck = std::move(check);
}

void Recordset::cancelBatch()
{
    if (d->forward)
        return;
    Row* before = d->hasCurrent() ? d->current() : nullptr;
    // An added current row is removed below, so the current row must then be chosen again.
    const bool currentGone = before && before->isNew;
    for (Row& r : d->rows) {
        if (r.gone)
            continue;
        if (r.isNew)
            d->removeRow(&r);
        else
            r.clearPending();
    }
    if (currentGone) {
        d->returnAfterRemovedAdd();
        return;
    }
    emit rowsReset();
    // A surviving current row moves to its new index, since removed added rows shift it. Without
    // one, cur is clamped to the smaller count.
    d->cur = before ? d->indexOf(before) : std::clamp(d->cur, -1, d->count());
}

void Recordset::requery()
{
    if (d->forward) {
        d->openStream();
        emit rowsReset();
        emit moveComplete();
        return;
    }
    if (d->lock == LockType::Optimistic) {
        // Under Optimistic only the current row can still hold an edit, because every move writes
        // it. BatchOptimistic refuses instead of writing.
        d->leaveRow();
    } else {
        for (const Row& r : d->rows)
            if (!r.gone && (r.isNew || r.dirty))
                throw Error(QStringLiteral("记录集中有未保存的更改，请先更新或取消这些更改。"));
    }
    d->load();
    emit rowsReset();
    // On an empty result, setCurrent(0) leaves cur equal to count() (0), so both BOF and EOF hold.
    d->setCurrent(0);
}

// --- searching, filter, sort -------------------------------------------------------------------------------

bool Recordset::find(const QString& field, const QVariant& value, bool forward)
{
    d->requireScrollable();
    const int f = d->fieldOrThrow(field);
    d->leaveRow();
    const int n = d->count();
    if (forward) {
        // The search includes the current row. From BOF it starts at 0; from a deleted row it
        // starts at the row that followed it.
        for (int i = std::max(d->cur, 0); i < n; ++i)
            if (valuesEqual(d->shown(d->visible[static_cast<std::size_t>(i)], f), value)) {
                d->setCurrent(i);
                return true;
            }
        d->setCurrent(n);
    } else {
        // Backward from a deleted row starts at the row before it; from EOF it starts at the last
        // row.
        const int start = d->onDeleted ? d->cur - 1 : std::min(d->cur, n - 1);
        for (int i = start; i >= 0; --i)
            if (valuesEqual(d->shown(d->visible[static_cast<std::size_t>(i)], f), value)) {
                d->setCurrent(i);
                return true;
            }
        d->setCurrent(-1);
    }
    return false;
}

void Recordset::setFilter(const QString& field, const QVariant& value)
{
    if (field.isEmpty()) {
        clearFilter();
        return;
    }
    d->requireScrollable();
    const int f = d->fieldOrThrow(field);
    d->leaveRow();
    d->filterField = f;
    d->filterValue = value;
    d->rebuildVisible();
    emit rowsReset();
    d->setCurrent(0);
}

void Recordset::clearFilter()
{
    d->requireScrollable();
    d->leaveRow();
    d->filterField = -1;
    d->filterValue = QVariant();
    d->rebuildVisible();
    emit rowsReset();
    d->setCurrent(0);
}

void Recordset::setSort(const QString& order)
{
    d->requireScrollable();
    std::vector<std::pair<int, bool>> keys;
    // "[Due Date] desc, Name" gives the keys (Due Date, descending) and (Name, ascending). A last
    // word that is neither ASC nor DESC stays part of the name. Every name is resolved before
    // leaveRow, so a bad one throws before anything changes. An empty order clears the keys.
    for (const QString& part : order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        bool descending = false;
        if (words.size() > 1) {
            const QString dir = words.takeLast();
            if (dir.compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0)
                descending = true;
            else if (dir.compare(QStringLiteral("ASC"), Qt::CaseInsensitive) != 0)
                words << dir;
        }
        QString name = words.join(QLatin1Char(' '));
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2);
        keys.emplace_back(d->fieldOrThrow(name), descending);
    }
    d->leaveRow();
    d->sortKeys = keys;
    d->rebuildVisible();
    emit rowsReset();
    d->setCurrent(0);
}

// --- grids -----------------------------------------------------------------------------------------------

int Recordset::currentIndex() const
{
    if (d->forward)
        return d->stream ? d->streamed : -1;
    return d->hasCurrent() ? d->cur : -1;
}

void Recordset::moveToIndex(int index)
{
    if (d->forward) {
        // Forward-only cannot go back to an earlier index; a later index is reached by moving
        // forward by the difference.
        if (index < d->streamed)
            d->requireScrollable();
        move(index - d->streamed);
        return;
    }
    if (index < 0 || index >= d->count())
        throw Error(QStringLiteral("行号 %1 超出范围（共 %2 行）。").arg(index).arg(d->count()));
    Row* target = d->visible[static_cast<std::size_t>(index)];
    // Choosing the current row again neither writes it nor emits moveComplete.
    if (d->hasCurrent() && d->current() == target)
        return;
    d->leaveRow();
    d->setCurrent(d->indexOf(target));
}

QVariant Recordset::valueAt(int index, int field) const
{
    d->checkField(field);
    if (d->forward) {
        // A forward-only recordset can only read its current row.
        if (index != currentIndex() || index < 0)
            throw Error(QString::fromUtf8(messages::noCurrentRecord));
        return value(field);
    }
    if (index < 0 || index >= d->count())
        throw Error(QString::fromUtf8(messages::noCurrentRecord));
    return d->shown(d->visible[static_cast<std::size_t>(index)], field);
}

bool Recordset::isNewRow(int index) const
{
    // An out-of-range index is simply not new; it does not throw.
    return !d->forward && index >= 0 && index < d->count() && d->visible[static_cast<std::size_t>(index)]->isNew;
}

} // namespace db
