// Filter, Sort, Find, Clone, Bookmark, Resync and disconnect of the
// client-cursor Recordset. The rules ADO leaves open are in
// RecordsetClientCursor.h.

#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetClientCursor.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace ado {

namespace {

// Each recordset shows the store's rows through view_, a list of row indexes, and pos_, an index
// into view_ where -1 is BOF and the view's size is EOF. The setters and find() check or compile
// their argument first, then save a pending edit, and only then move pos_ or rebuild view_ and
// emit their signals. Rows dropped here are marked deleted but stay in the store, because a row's
// id is its index plus one and indexes and bookmarks rest on that. When rows are added or deleted,
// the cursor group carries the change into the views of the other recordsets on the same store.
const QString kSource = QStringLiteral("ADODB.Recordset");

[[noreturn]] void raiseNotAllowed()
{
    throw vb::RuntimeError(adErrIllegalOperation, QStringLiteral("Operation is not allowed in this context."),
                           kSource);
}

[[noreturn]] void raiseNoCurrentRecord()
{
    throw vb::RuntimeError(adErrNoCurrentRecord,
                           QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                          "Requested operation requires a current record."),
                           kSource);
}

ColumnKind kindOf(DataType type)
{
    switch (type) {
    case DataType::Long:
    case DataType::Double:
    case DataType::Currency:
        return ColumnKind::Number;
    case DataType::Date:
        return ColumnKind::Date;
    case DataType::Boolean:
        return ColumnKind::Boolean;
    case DataType::Text:
    case DataType::LongText:
        return ColumnKind::Text;
    // A field without a declared type gives Other here, but StoreRows replaces that with a kind
    // taken from the field's values.
    case DataType::Empty:
        break;
    }
    return ColumnKind::Other;
}

ColumnKind kindOfValue(const vb::Value& v)
{
    switch (v.type()) {
    case vb::VarType::String: return ColumnKind::Text;
    case vb::VarType::Date: return ColumnKind::Date;
    case vb::VarType::Boolean: return ColumnKind::Boolean;
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::Double:
    case vb::VarType::Currency: return ColumnKind::Number;
    default: return ColumnKind::Other;
    }
}

// The shared row store as filter, sort and find see it.
class StoreRows : public RowSource {
public:
    // Keeps a reference to the store, so the object must not outlive it. The column kinds are
    // worked out once here and do not follow later changes to the rows.
    explicit StoreRows(const RowStore& store) : store_(store)
    {
        kinds_.reserve(store.fields.size());
        for (size_t c = 0; c < store.fields.size(); ++c) {
            ColumnKind k = kindOf(store.fields[c].type);
            if (store.fields[c].type == DataType::Empty) {
                // A field of no declared type: the kind of its values.
                k = ColumnKind::Text;
                for (const StoredRow& r : store.rows) {
                    const vb::Value& v = r.values[c];
                    if (!v.isNull() && !v.isEmpty()) {
                        k = kindOfValue(v);
                        break;
                    }
                }
            }
            kinds_.push_back(k);
        }
    }

    int columnCount() const override { return int(store_.fields.size()); }
    int columnIndex(QStringView name) const override { return store_.indexOf(name.toString()); }
    ColumnKind columnKind(int column) const override { return kinds_[size_t(column)]; }
    // The rule of the engine the rows came from (Connection::letterCase).
    LetterCase letterCase() const override { return store_.letterCase; }
    const vb::Value& value(qsizetype row, int column) const override
    {
        // No bounds check: row is an index into the store, not a position in a view, and column
        // must come from a successful columnIndex().
        return store_.rows[size_t(row)].values[size_t(column)];
    }

private:
    const RowStore& store_;
    std::vector<ColumnKind> kinds_;
};

} // namespace

bool bookmarkId(const vb::Value& bookmark, quint64& id)
{
    double d = 0;
    // Whichever number type the bookmark arrives in, it is tested as a double, the type bookmark()
    // hands out. Text, Null and Empty end in the default and are refused.
    switch (bookmark.type()) {
    case vb::VarType::Integer:
    case vb::VarType::Long: d = bookmark.longValue(); break;
    case vb::VarType::Double: d = bookmark.doubleValue(); break;
    case vb::VarType::Currency: d = bookmark.currencyValue().toDouble(); break;
    default: return false;
    }
    // Written as a negated comparison so that NaN fails too. 3.0 passes, while 0, -1 and 2.5 do
    // not. The upper limit lies below 2^53, where a double still holds every whole number exactly,
    // so the cast cannot land on a neighbouring id.
    if (!(d >= 1) || d != std::floor(d) || d > 9e15)
        return false;
    id = quint64(d);
    return true;
}

// Does nothing once the state exists, so callers may call it freely. A new state starts a group
// with this recordset as its only member; clones made later join that group.
void Recordset::initClientCursor()
{
    if (cursor_)
        return;
    cursor_ = std::make_unique<ClientCursorState>();
    cursor_->group = std::make_shared<CursorGroup>();
    cursor_->group->members.emplace_back(this);
}

// Fills view_ again from the store: undeleted rows that pass the filter, in store order unless a
// sort is set. pos_ is left alone and may no longer fit the new view, so the caller has to set it
// afterwards.
void Recordset::rebuildView()
{
    view_.clear();
    if (!store_)
        return;
    initClientCursor();
    const auto& rows = store_->rows;
    const StoreRows source(*store_);
    const FilterExpression& filter = cursor_->compiledFilter;
    view_.reserve(rows.size());
    // Rows keep their values in blocks of their own: fetching a few rows
    // ahead keeps a scan of many rows from waiting on each block in turn.
    constexpr size_t ahead = 12;
    // With a filter set, each row is prefetched once: the first 12 here, the others by the loop 12
    // rows ahead. With 20 rows, 0 to 11 are asked for first, then row 12 at i = 0 and row 19 at i
    // = 7.
    const size_t n = rows.size();
    if (!filter.isEmpty())
        for (size_t i = 0; i < std::min(ahead, n); ++i)
            filter.prefetch(source, qsizetype(i));
    for (size_t i = 0; i < n; ++i) {
        if (!filter.isEmpty() && i + ahead < n)
            filter.prefetch(source, qsizetype(i + ahead));
        if (!rows[i].deleted && filter.matches(source, qsizetype(i)))
            view_.push_back(int(i));
    }
    if (!cursor_->compiledSort.isEmpty()) {
        // The sort works on qsizetype indexes while view_ holds int, hence the copy out and back.
        std::vector<qsizetype> ids(view_.begin(), view_.end());
        cursor_->compiledSort.apply(source, ids);
        view_.assign(ids.begin(), ids.end());
    }
}

// rowIndex is the new row's index in the store, which must already hold the row, since the filters
// of the other members read its values.
void Recordset::clientCursorRowAdded(int rowIndex)
{
    // The adding recordset shows its new row whatever its filter.
    if (std::find(view_.begin(), view_.end(), rowIndex) == view_.end())
        view_.push_back(rowIndex);
    if (!cursor_ || !cursor_->group)
        return;
    auto& members = cursor_->group->members;
    // Members are weak pointers that turn null when their recordset is destroyed; the dead entries
    // are cleared out here.
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [](const QPointer<Recordset>& p) { return p.isNull(); }),
                  members.end());
    for (const QPointer<Recordset>& p : members) {
        Recordset* other = p.data();
        // A member of the group may have moved to another store since it was cloned; rowIndex
        // would mean nothing there.
        if (other == this || other->store_ != store_ || !other->cursor_)
            continue;
        const StoreRows source(*store_);
        if (!other->cursor_->compiledFilter.matches(source, rowIndex))
            continue;
        // A cursor standing after its last row stays there.
        const bool atEof = other->pos_ >= long(other->view_.size());
        // atEof has to be read before this line. With 3 rows and pos_ 3, the view grows to 4 rows,
        // and an unchanged pos_ would suddenly stand on the new row; it is moved to 4 instead.
        other->view_.push_back(rowIndex);
        if (atEof)
            other->pos_ = long(other->view_.size());
    }
}

void Recordset::dropDeletedRows()
{
    if (!store_)
        return;
    const auto& rows = store_->rows;
    // Where a position lands once the deleted rows leave the view: on the
    // row before a deleted current row, as the recordset that deletes its
    // current row stands, so that MoveNext goes on to the row after it.
    auto landing = [&](long pos) {
        // Example: in a view of four rows, the second and third are deleted and the cursor is on
        // the third, pos 2. One removed before it and one for itself gives 0, the first row. A
        // deleted first row gives -1, BOF. From EOF, pos 4 gives 2, which is EOF of the shortened
        // view.
        const long size = long(view_.size());
        long removedBefore = 0;
        for (long i = 0; i < std::min(pos, size); ++i)
            if (rows[size_t(view_[size_t(i)])].deleted)
                ++removedBefore;
        const bool currentGone = pos >= 0 && pos < size && rows[size_t(view_[size_t(pos)])].deleted;
        return pos - removedBefore - (currentGone ? 1 : 0);
    };
    // A view that holds no deleted row is left untouched and emits nothing, so recordsets that
    // never showed the row are not redrawn.
    bool any = false;
    for (int row : view_)
        if (rows[size_t(row)].deleted) {
            any = true;
            break;
        }
    if (!any)
        return;
    if (editMode_ == adEditInProgress && pos_ >= 0 && pos_ < long(view_.size())
        && rows[size_t(view_[size_t(pos_)])].deleted)
        endEdit(); // the row being edited is gone: nothing is left to save
    // Both positions are worked out while view_ still holds the deleted rows, because landing()
    // counts them there. Swapping the view first would make every count zero.
    const long newPos = landing(pos_);
    // The position remembered for the time before an add points into the same view, so it shifts
    // by the same rule.
    if (editMode_ == adEditAdd)
        posBeforeAdd_ = landing(posBeforeAdd_);
    std::vector<int> kept;
    kept.reserve(view_.size());
    for (int row : view_)
        if (!rows[size_t(row)].deleted)
            kept.push_back(row);
    view_.swap(kept);
    pos_ = newPos;
    emit requeried();
}

// Leaves this recordset's own view to the caller and handles the other members. The rows must
// already be marked deleted in the store, as that mark is what dropDeletedRows() looks for.
void Recordset::clientCursorRowsDeleted()
{
    if (!cursor_ || !cursor_->group)
        return;
    auto& members = cursor_->group->members;
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [](const QPointer<Recordset>& p) { return p.isNull(); }),
                  members.end());
    // A copy: a handler of a member's signal may close or clone recordsets.
    const std::vector<QPointer<Recordset>> others = members;
    for (const QPointer<Recordset>& p : others) {
        Recordset* other = p.data();
        // Tested again for each member, because a signal handler run for an earlier one may have
        // destroyed this one or given it another store.
        if (other && other != this && other->store_ == store_)
            other->dropDeletedRows();
    }
}

vb::Value Recordset::filter() const
{
    return cursor_ ? cursor_->filter : vb::Value(0);
}

void Recordset::setFilter(const vb::Value& filter)
{
    requireOpen();
    initClientCursor();
    // Compiled into a local first: a text that does not compile throws here, before the pending
    // edit is saved or the old filter is touched.
    FilterExpression compiled;
    vb::Value kept(0);
    if (filter.isString()) {
        if (!filter.stringValue().trimmed().isEmpty()) {
            const StoreRows source(*store_);
            compiled = FilterExpression::compile(filter.stringValue(), source);
            kept = filter;
        }
    } else if (filter.isNull() || filter.isEmpty() || filter.isMissing()) {
        // no filter
    } else {
        double d = 1;
        // Of the numbers only 0 gets through, and it means no filter. Values of any other kind,
        // and numbers such as 3, raise.
        if (!filter.isNumberKind() || (d = vb::CDbl(filter)) != 0)
            raiseArgumentsError();
    }
    if (editMode_ != adEditNone)
        update();
    cursor_->filter = kept;
    cursor_->compiledFilter = std::move(compiled);
    rebuildView();
    // In an empty view position 0 equals the size, so the cursor is then at EOF.
    pos_ = 0;
    emit filtered();
    emit moveComplete();
}

QString Recordset::sort() const
{
    return cursor_ ? cursor_->sort : QString();
}

void Recordset::setSort(const QString& sort)
{
    requireOpen();
    initClientCursor();
    const StoreRows source(*store_);
    SortOrder compiled = SortOrder::compile(sort, source);
    if (editMode_ != adEditNone)
        update();
    // The row is remembered by its store index, since its place in view_ changes with the new
    // order. At BOF or EOF there is no current row, and the cursor goes to the first row.
    const StoredRow* current = currentRow();
    const int currentIndex = current ? int(current->id - 1) : -1;
    cursor_->sort = sort.trimmed().isEmpty() ? QString() : sort;
    cursor_->compiledSort = std::move(compiled);
    rebuildView();
    pos_ = 0;
    if (currentIndex >= 0) {
        const auto it = std::find(view_.begin(), view_.end(), currentIndex);
        if (it != view_.end())
            pos_ = long(it - view_.begin());
    }
    emit sorted();
    emit moveComplete();
}

// Searches in view order, so filter and sort decide which row is met first. A miss is no error:
// the cursor ends at EOF after a forward search and at BOF after a backward one.
void Recordset::find(const QString& criterion, long skipRecords, int searchDirection, const vb::Value& start)
{
    requireOpen();
    if (searchDirection != adSearchForward && searchDirection != adSearchBackward)
        raiseArgumentsError();
    const StoreRows source(*store_);
    const FilterExpression f = FilterExpression::compile(criterion, source);
    if (f.isEmpty())
        raiseArgumentsError(); // a blank criterion names nothing to find
    if (editMode_ != adEditNone)
        update();

    const long size = long(view_.size());
    long from = pos_;
    if (!start.isEmpty() && !start.isMissing()) {
        quint64 id = 0;
        if (!bookmarkId(start, id))
            raiseArgumentsError();
        // -2 is no possible position, so it marks a bookmark whose row is not in this view. That
        // raises here, whereas setBookmark() goes to EOF for the same bookmark.
        from = -2;
        for (long i = 0; i < size; ++i)
            if (store_->rows[size_t(view_[size_t(i)])].id == id)
                from = i;
        if (from == -2)
            raiseArgumentsError();
    }
    const bool forward = searchDirection == adSearchForward;
    // skipRecords counts in the direction of the search: from position 2 with a skip of 1, forward
    // starts at 3 and backward at 1. With a skip of 0 the current row itself is tested first.
    long i = from + (forward ? skipRecords : -skipRecords);
    // From BOF, -1 + 0 becomes 0, so the first row is tested; the backward case below does the
    // same for EOF. A start beyond the far end is not pulled back: the loop does not run and the
    // search counts as a miss.
    if (forward && i < 0)
        i = 0;
    if (!forward && i >= size)
        i = size - 1;
    long found = forward ? size : -1;
    for (; i >= 0 && i < size; i += forward ? 1 : -1) {
        const int row = view_[size_t(i)];
        if (!store_->rows[size_t(row)].deleted && f.matches(source, row)) {
            found = i;
            break;
        }
    }
    pos_ = found;
    emit moveComplete();
}

// The clone shares the row store instead of copying it, so a value changed in one shows in the
// other, while view_, pos_, filter and sort are the clone's own.
std::shared_ptr<Recordset> Recordset::clone(int lockType) const
{
    requireOpen();
    if (lockType != adLockUnspecified && lockType != adLockReadOnly)
        raiseArgumentsError();
    auto copy = std::make_shared<Recordset>();
    copy->store_ = store_;
    copy->connection_ = connection_;
    copy->cursorLocation_ = cursorLocation_;
    copy->cursorType_ = cursorType_;
    copy->lockType_ = lockType == adLockReadOnly ? adLockReadOnly : lockType_;
    // Read-only is inherited: a clone of a read-only clone stays read-only even when no lock type
    // is asked for.
    copy->readOnlyClone_ = readOnlyClone_ || lockType == adLockReadOnly;
    copy->cursor_ = std::make_unique<ClientCursorState>();
    if (cursor_) {
        copy->cursor_->filter = cursor_->filter;
        copy->cursor_->sort = cursor_->sort;
        copy->cursor_->compiledFilter = cursor_->compiledFilter;
        copy->cursor_->compiledSort = cursor_->compiledSort;
        copy->cursor_->group = cursor_->group;
    }
    if (!copy->cursor_->group) {
        copy->cursor_->group = std::make_shared<CursorGroup>();
        copy->cursor_->group->members.emplace_back(const_cast<Recordset*>(this));
    }
    // The group holds only a weak pointer, so membership does not keep the clone alive; the
    // returned shared_ptr does.
    copy->cursor_->group->members.emplace_back(copy.get());
    // The same rows in the same order as the original shows them.
    copy->view_.reserve(view_.size());
    // Copied instead of rebuilt, because the view may hold an added row that fails the filter or
    // stands at the end out of sort order. rebuildView() would drop or move it.
    for (int row : view_)
        if (!store_->rows[size_t(row)].deleted)
            copy->view_.push_back(row);
    copy->pos_ = 0;
    return copy;
}

vb::Value Recordset::bookmark() const
{
    requireCurrent();
    const StoredRow* row = currentRow();
    if (!row || row->deleted)
        raiseNoCurrentRecord();
    return vb::Value(double(row->id));
}

void Recordset::setBookmark(const vb::Value& bookmark)
{
    requireOpen();
    quint64 id = 0;
    // Checked before the pending edit is saved, so a value that is no bookmark raises with the
    // edit still open.
    if (!bookmarkId(bookmark, id))
        raiseArgumentsError();
    if (editMode_ != adEditNone)
        update();
    // EOF is the result unless the row exists, is not deleted and is in this view.
    long found = long(view_.size());
    const StoredRow* row = store_->byId(id);
    if (row && !row->deleted) {
        const int index = int(id - 1);
        const auto it = std::find(view_.begin(), view_.end(), index);
        if (it != view_.end())
            found = long(it - view_.begin());
    }
    pos_ = found;
    emit moveComplete();
}

void Recordset::resync()
{
    requireOpen();
    // A pending edit has to be saved or cancelled first, since the values read below replace those
    // of the row.
    if (editMode_ != adEditNone || store_->appendOnly)
        raiseNotAllowed();
    if (!connection_ || !connection_->isOpen())
        throw vb::RuntimeError(adErrObjectClosed,
                               QStringLiteral("Operation is not allowed when the object is closed."), kSource);
    std::vector<int> keys;
    for (size_t i = 0; i < store_->fields.size(); ++i)
        if (store_->fields[i].key)
            keys.push_back(int(i));
    // Without key columns keyText() would return the same empty text for every row, and no fetched
    // row could be matched to its own stored one.
    if (keys.empty())
        connection_->fail(adErrFeatureNotAvailable,
                          QStringLiteral("Insufficient key column information for updating or refreshing."));

    // The separator after each value keeps compound keys apart: 1 and 23 would otherwise give the
    // same text as 12 and 3.
    auto keyText = [&keys](const std::vector<vb::Value>& values) {
        QString k;
        for (int i : keys) {
            k += values[size_t(i)].debugText();
            k += QChar(0x1F);
        }
        return k;
    };

    // The statement as the recordset was opened with it; a bare table name
    // reads the whole table, as Open does.
    static const QRegularExpression bareName(QStringLiteral("^\\s*\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?\\s*$"));
    const auto m = bareName.match(store_->source);
    // A source such as [Orders] becomes SELECT * FROM Orders; anything that is more than a single
    // name runs as it stands, with the parameters it was opened with.
    const QString statement = m.hasMatch() ? QStringLiteral("SELECT * FROM ") + m.captured(1) : store_->source;

    QHash<QString, int> byKey;
    for (size_t i = 0; i < store_->rows.size(); ++i)
        if (!store_->rows[i].deleted)
            byKey.insert(keyText(store_->rows[i].values), int(i));

    QSqlQuery q(connection_->database());
    // The result is read once from front to back with next(), so the driver need not keep rows for
    // going back.
    if (connection_->engine() == Engine::SQLite)
        q.setForwardOnly(true);
    connection_->runQuery(q, statement, store_->params);
    const FinishOnExit finishing(q);
    std::vector<bool> seen(store_->rows.size(), false);
    std::vector<std::pair<int, std::vector<vb::Value>>> fresh;
    while (q.next()) {
        std::vector<vb::Value> values = readRow(q);
        const auto it = byKey.constFind(keyText(values));
        // The key belongs to no live row of the store: another user added it, or it was deleted
        // here. Either way it is passed over.
        if (it == byKey.constEnd())
            continue;
        seen[size_t(*it)] = true;
        fresh.emplace_back(*it, std::move(values));
    }
    q.finish();

    // Applied only once the whole statement was read: a failure on the way
    // leaves the rows as they were.
    for (auto& [index, values] : fresh) {
        StoredRow& row = store_->rows[size_t(index)];
        row.values = std::move(values);
        row.original.reset();
    }
    for (size_t i = 0; i < seen.size(); ++i)
        if (!seen[i])
            store_->rows[i].deleted = true;

    // The current row and the EOF state are read before view_ is swapped, as pos_ only has meaning
    // against the old view.
    const StoredRow* current = currentRow();
    const int currentIndex = current && !current->deleted ? int(current->id - 1) : -1;
    const bool wasEof = pos_ >= long(view_.size());
    std::vector<int> kept;
    kept.reserve(view_.size());
    for (int row : view_)
        if (!store_->rows[size_t(row)].deleted)
            kept.push_back(row);
    view_.swap(kept);
    // view_ and pos_ must fit together before the next call, which makes other recordsets emit
    // signals whose handlers may read this one. The former current row is looked up again after
    // that.
    pos_ = wasEof ? long(view_.size()) : 0;
    clientCursorRowsDeleted();
    if (currentIndex >= 0) {
        const auto it = std::find(view_.begin(), view_.end(), currentIndex);
        if (it != view_.end())
            pos_ = long(it - view_.begin());
    }
    emit requeried();
}

void Recordset::disconnect()
{
    // Clones hold their own reference to the connection and stay connected. A resync() on this
    // recordset then raises the closed-object error.
    connection_.reset();
}

long Recordset::recordCount() const
{
    requireOpen();
    long n = 0;
    // Rows marked deleted but still in the view are not counted, so the result can be smaller than
    // view_.size().
    for (int row : view_)
        if (!store_->rows[size_t(row)].deleted)
            ++n;
    return n;
}

long Recordset::absolutePosition() const
{
    requireOpen();
    // Tested first, because in an empty view pos_ would also pass for BOF or EOF. -1, -2 and -3
    // are ADO's values for unknown, BOF and EOF; real positions count from 1.
    if (view_.empty())
        return -1;
    if (pos_ < 0)
        return -2;
    if (pos_ >= long(view_.size()))
        return -3;
    return pos_ + 1;
}

void Recordset::setAbsolutePosition(long position)
{
    requireOpen();
    // Positions count from 1, so 1 becomes pos_ 0 and the largest allowed is the view's size. BOF
    // and EOF cannot be set this way, and an empty view refuses every value.
    if (position < 1 || position > long(view_.size()))
        raiseArgumentsError();
    if (editMode_ != adEditNone)
        update();
    pos_ = position - 1;
    emit moveComplete();
}

} // namespace ado
