/*
 * Runs a statement on a connection, copies the result into a RowStore and lets callers walk and
 * edit the rows after the query is finished. view_ lists indexes into the store's rows and pos_ is
 * a place in view_, where -1 means BOF and view_.size() means EOF. Assigned values gather in
 * pending_ and assigned_ until update(), called directly or by a move, writes them as an INSERT or
 * UPDATE and takes the returned values into the store. Fields are described before rows are read,
 * since each value is typed by its field. Both ways of opening start with close().
 */
#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetClientCursor.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cmath>

namespace ado {

namespace {

const QString kSource = QStringLiteral("ADODB.Recordset");

// Marked noreturn, as are the helpers below, so a failed check needs no return after it and the
// code that follows may rely on the check.
[[noreturn]] void raise(long number, const char* text)
{
    throw vb::RuntimeError(number, QString::fromUtf8(text), kSource);
}

[[noreturn]] void raiseNoCurrent()
{
    raise(adErrNoCurrentRecord,
          "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");
}

[[noreturn]] void raiseNotFound()
{
    raise(adErrItemNotFound, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

[[noreturn]] void raiseCannotUpdate()
{
    raise(adErrFeatureNotAvailable,
          "Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype.");
}

// A bare table name as the append-only getter and Open take it; brackets
// are Jet's quoting and are dropped.
bool plainTableName(const QString& source, QString& name)
{
    // Blanks, an optional "[", a name of letters, digits and "_" (not led by
    // a digit), an optional "]", blanks: read by hand, since every recordset
    // asks this of its statement.
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
    };
    const auto letter = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    };
    const qsizetype n = source.size();
    qsizetype i = 0;
    while (i < n && blank(source[i]))
        ++i;
    if (i < n && source[i] == u'[')
        ++i;
    // from and to bound the bare name: for " [Orders] " they are 2 and 8, which leaves blanks and
    // brackets out.
    const qsizetype from = i;
    if (i >= n || !letter(source[i]))
        return false;
    while (i < n && (letter(source[i]) || (source[i] >= u'0' && source[i] <= u'9')))
        ++i;
    const qsizetype to = i;
    if (i < n && source[i] == u']')
        ++i;
    while (i < n && blank(source[i]))
        ++i;
    // Leftover characters mean a statement, not a name: in "SELECT * FROM Orders" the scan takes
    // SELECT, skips the blank and stops at the asterisk. The caller's name stays untouched.
    if (i != n)
        return false;
    name = source.mid(from, to - from);
    return true;
}

// The first relation named after FROM: the one table a single-table
// statement reads.
QString firstFromName(const QString& statement)
{
    // The pattern is compiled once and shared by later calls. No match gives an empty string,
    // which describeColumns takes as no known table, so the fields stay read-only.
    static const QRegularExpression re(QStringLiteral("\\bFROM\\s+\\[?\"?([A-Za-z_][A-Za-z0-9_]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(statement);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Appends the name as a quoted identifier.
void appendQuoted(QString& out, const QString& name)
{
    out += QLatin1Char('"');
    // A quote inside the name is doubled, as SQL requires: a"b is written "a""b".
    if (name.contains(QLatin1Char('"'))) {
        for (const QChar c : name) {
            out += c;
            if (c == QLatin1Char('"'))
                out += c;
        }
    } else {
        out += name;
    }
    out += QLatin1Char('"');
}

QString quoteIdent(const QString& name)
{
    QString q;
    q.reserve(name.size() + 2);
    appendQuoted(q, name);
    return q;
}

DataType typeFromPgOid(Oid oid)
{
    switch (oid) {
    case 16:   // bool
    case 21:   // int2: Yes/No
        return DataType::Boolean;
    // 64-bit integers count as Long too; readValue turns a value that does not fit 32 bits into a
    // Double.
    case 20:   // int8
    case 23:   // int4
        return DataType::Long;
    case 700:
    case 701:
    case 1700:
        return DataType::Double;
    case 790:
        return DataType::Currency;
    case 1082:
    case 1083:
    case 1114:
    case 1184:
        return DataType::Date;
    default:
        return DataType::Text; // text, varchar, citext (an extension type) ...
    }
}

// Days from 1899-12-30 to y-m-d (proleptic Gregorian).
qint64 daysFromEpoch(int y, int m, int d)
{
    // January and February count as months of the year before, so a year starts in March and the
    // leap day falls at its end. The day-of-year formula then needs no leap-year case.
    y -= m <= 2;
    // Division rounded down to 400-year blocks, also for negative years, which keeps yoe within 0
    // to 399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * unsigned(m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 2003-03-05 era is 5, yoe 3, doy 4 and doe 1099, which gives 730485 + 1099 - 719468 +
    // 25569 = 37685. For 1899-12-30 the sum is 0.
    return era * 146097 + qint64(doe) - 719468 + 25569; // 1970-01-01 is serial 25569
}

// Clears ok on a non-digit but does not set it on success, so a caller can read several groups
// with one flag and test it once at the end. The caller must have checked that n characters are
// there.
inline int digits(const QChar* p, int n, bool& ok)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const ushort c = p[i].unicode();
        if (c < '0' || c > '9') {
            ok = false;
            return 0;
        }
        v = v * 10 + (c - '0');
    }
    return v;
}

// Converts an assigned value to the field's type, so that what is read back during an edit and
// what is sent to the engine are already of the column's kind.
vb::Value coerce(const vb::Value& v, DataType type)
{
    // An absent value becomes Null whatever the type, so the conversions below are not asked to
    // handle it.
    if (v.isAbsent())
        return vb::Value::null();
    switch (type) {
    case DataType::Text:
    case DataType::LongText:
        return vb::Value(vb::CStr(v));
    case DataType::Long:
        return vb::Value(int(vb::CLng(v)));
    case DataType::Boolean:
        return vb::Value(vb::CBool(v));
    case DataType::Double:
        return vb::Value(vb::CDbl(v));
    case DataType::Currency:
        return vb::Value(vb::CCur(v));
    case DataType::Date: {
        // Whole seconds, as the column stores them.
        const vb::Date d = vb::CDate(v);
        const vb::DateParts p = vb::dateParts(d);
        return vb::Value(vb::makeDate(p.year, p.month, p.day, p.hour, p.minute, p.second));
    }
    case DataType::Empty:
        // A field whose type is not known takes the value unchanged.
        break;
    }
    return v;
}

// A column's value as the engine returned it, typed by the field's kind.
vb::Value readValue(const QVariant& v, DataType type)
{
    if (v.isNull() || !v.isValid())
        return vb::Value::null();
    switch (type) {
    case DataType::Long: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok)
            return vb::Value::fromQVariant(v);
        // A value beyond 32 bits is kept as a Double instead of being cut: 2147483647 stays an
        // int, 2147483648 becomes 2147483648.0.
        if (n >= INT32_MIN && n <= INT32_MAX)
            return vb::Value(int(n));
        return vb::Value(double(n));
    }
    case DataType::Boolean:
        return vb::Value(v.toLongLong() != 0);
    case DataType::Double:
        return vb::Value(v.toDouble());
    case DataType::Currency:
        return vb::Value(vb::Currency::fromDouble(v.toDouble()));
    case DataType::Date: {
        switch (v.typeId()) {
        case QMetaType::QString: {
            vb::Date d;
            // Text that does not read as a date is handed on as text, so the caller still sees
            // what the column holds.
            if (parseStoredDate(v.toString(), d))
                return vb::Value(d);
            return vb::Value(v.toString());
        }
        case QMetaType::QDateTime:
            // QPSQL reads a timestamp as UTC and hands it over in local time;
            // back in UTC its fields are the stored wall-clock time.
            return vb::Value(vb::fromQDateTime(v.toDateTime().toUTC()));
        case QMetaType::QDate:
            return vb::Value(vb::fromQDate(v.toDate()));
        case QMetaType::QTime:
            return vb::Value(vb::fromQTime(v.toTime()));
        default:
            return vb::Value::fromQVariant(v);
        }
    }
    case DataType::Text:
    case DataType::LongText:
        return vb::Value(v.toString());
    case DataType::Empty:
        break;
    }
    // Columns of unknown type, such as an expression in a statement, get the same narrowing as
    // Long columns, so a small 64-bit count arrives as an int.
    if (v.typeId() == QMetaType::LongLong) {
        const qlonglong n = v.toLongLong();
        if (n >= INT32_MIN && n <= INT32_MAX)
            return vb::Value(int(n));
    }
    return vb::Value::fromQVariant(v);
}

} // namespace

// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" with a blank or a T between, or "HH:MM:SS" alone, by
// fixed character positions. On failure the result is false and out keeps its old value.
bool parseStoredDate(const QString& text, vb::Date& out)
{
    const QChar* p = text.constData();
    const int n = int(text.size());
    bool ok = true;
    // The defaults are day zero at midnight, so a time alone gives a serial below 1: 06:00:00
    // becomes 0.25.
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
    int at = 0;
    // The length is tested first because the dashes are looked up by position.
    if (n >= 10 && p[4] == QLatin1Char('-') && p[7] == QLatin1Char('-')) {
        y = digits(p, 4, ok);
        mo = digits(p + 5, 2, ok);
        d = digits(p + 8, 2, ok);
        at = 10;
        if (n > 10) {
            if (p[10] != QLatin1Char(' ') && p[10] != QLatin1Char('T'))
                return false;
            at = 11;
        }
    }
    // at is 0 for a time alone and 11 after a date with its separator. A plain ten-character date
    // leaves at equal to n and skips this block.
    if (at < n) {
        if (n - at < 8 || p[at + 2] != QLatin1Char(':') || p[at + 5] != QLatin1Char(':'))
            return false;
        h = digits(p + at, 2, ok);
        mi = digits(p + at + 3, 2, ok);
        s = digits(p + at + 6, 2, ok);
        // Fractions of a second (an older writer's) round away: whole seconds only.
    }
    // A non-digit met in any of the groups above also ends here, through ok.
    if (!ok || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return false;
    const double day = double(daysFromEpoch(y, mo, d));
    const double frac = (h * 3600 + mi * 60 + s) / 86400.0;
    // Before day zero the time is subtracted, because a Date serial keeps the time in the size of
    // its fraction: 1899-12-29 06:00:00 is -1.25, not -0.75.
    out.serial = day >= 0 ? day + frac : day - frac;
    return true;
}

// Writes the 19-character form that parseStoredDate reads back, with whole seconds and with
// midnight spelled out.
QString storedDateText(vb::Date date)
{
    const vb::DateParts p = vb::dateParts(date);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    return QString::fromLatin1(buf);
}

int FieldInfo::attributes() const
{
    // Each field is reported as nullable, key fields included; only the updatable and key flags
    // depend on the field.
    int a = adFldMayBeNull | adFldIsNullable;
    if (updatable)
        a |= adFldUpdatable;
    if (key)
        a |= adFldKeyColumn;
    return a;
}

namespace {

// The name in lower case into `out` when it is plain ASCII and fits; false
// otherwise (the caller then lower-cases it the general way).
bool asciiLower(const QString& name, char16_t* out, qsizetype room)
{
    // A name of exactly room characters still fits, since no terminator is written. On a false
    // result out may be partly filled and must not be used.
    if (name.size() > room)
        return false;
    const char16_t* in = reinterpret_cast<const char16_t*>(name.constData());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = in[i];
        if (c >= 0x80)
            return false;
        out[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }
    return true;
}

constexpr qsizetype kShortName = 64;

} // namespace

bool operator==(const FieldName& a, const FieldName& b)
{
    // Stack buffers spare an allocation for each comparison of short ASCII names. If either name
    // does not qualify, both are lower-cased the general way, so the two forms are not mixed in
    // one comparison.
    char16_t x[kShortName], y[kShortName];
    if (asciiLower(a.name, x, kShortName) && asciiLower(b.name, y, kShortName))
        return QStringView(x, a.name.size()) == QStringView(y, b.name.size());
    return a.name.toLower() == b.name.toLower();
}

size_t qHash(const FieldName& key, size_t seed)
{
    // The hash of the lower-case form, whichever way it is made, so that
    // equal keys hash alike.
    char16_t lower[kShortName];
    // A view and a QString with the same characters hash alike in Qt, so a key hashed here can be
    // found by one that went through toLower().
    if (asciiLower(key.name, lower, kShortName))
        return qHash(QStringView(lower, key.name.size()), seed);
    return qHash(key.name.toLower(), seed);
}

int RowStore::indexOf(const QString& name) const
{
    return fieldIndex.value(FieldName(name), -1);
}

StoredRow& RowStore::append(std::vector<vb::Value> values)
{
    // Ids follow the order of appending, and byId() and writeInsert() take id - 1 as the row's
    // index. Rows must therefore not be removed from the middle or reordered; a deletion only sets
    // a flag. The returned reference may not outlive the next append, which can move the rows.
    StoredRow r;
    r.id = nextId++;
    r.values = std::move(values);
    rows.push_back(std::move(r));
    return rows.back();
}

StoredRow* RowStore::byId(quint64 id)
{
    // Id 0 stands for no row, and testing it first keeps id - 1 from wrapping around. A row
    // flagged as deleted is still found.
    if (id == 0 || id > rows.size())
        return nullptr;
    StoredRow& r = rows[size_t(id - 1)];
    return r.id == id ? &r : nullptr;
}

Recordset::Recordset(QObject* parent)
    : QObject(parent)
{
}

Recordset::~Recordset() = default;

void Recordset::requireOpen() const
{
    if (!store_)
        raise(adErrObjectClosed, "Operation is not allowed when the object is closed.");
}

void Recordset::requireCurrent() const
{
    requireOpen();
    // A new row has no place in the view yet; its values live in pending_, so pos_ is not looked
    // at.
    if (editMode_ == adEditAdd)
        return;
    // A row flagged as deleted in the store counts as no current row even while this view still
    // lists it.
    if (pos_ < 0 || pos_ >= long(view_.size()) || store_->rows[size_t(view_[size_t(pos_)])].deleted)
        raiseNoCurrent();
}

StoredRow* Recordset::currentRow() const
{
    // Unlike requireCurrent(), this neither raises an error nor looks at the deleted flag; it
    // returns null when pos_ is at BOF or EOF.
    if (!store_ || pos_ < 0 || pos_ >= long(view_.size()))
        return nullptr;
    return &store_->rows[size_t(view_[size_t(pos_)])];
}

const QString& Recordset::source() const
{
    // A static string gives the returned reference something lasting to refer to while the
    // recordset is closed.
    static const QString none;
    return store_ ? store_->source : none;
}

void Recordset::close()
{
    // A pending edit is dropped here, not written. The store and connection are shared pointers,
    // so other holders keep theirs.
    store_.reset();
    connection_.reset();
    view_.clear();
    pos_ = 0;
    editMode_ = adEditNone;
    pending_.clear();
    assigned_.clear();
    cursor_.reset();
}

void Recordset::open(const QString& source, std::shared_ptr<Connection> connection, int cursorType, int lockType,
                     int options)
{
    open(source, {}, std::move(connection), cursorType, lockType, options);
}

void Recordset::open(const QString& source, const std::vector<vb::Value>& params,
                     std::shared_ptr<Connection> connection, int cursorType, int lockType, int)
{
    // Closing comes before the checks, so a failed open leaves the recordset closed instead of
    // showing the old rows.
    close();
    if (!connection || !connection->isOpen())
        raise(3709, "The connection cannot be used to perform this operation. It is either closed or invalid in this context.");
    QString table, statement = source;
    // Only a bare table name fills table; for a full statement it stays empty and describeColumns
    // looks for the name after FROM.
    if (plainTableName(source, table))
        statement = QStringLiteral("SELECT * FROM ") + table;
    cursorType_ = cursorType;
    lockType_ = lockType;

    // This engine gets the source as the caller wrote it, not the expanded SELECT, and does its
    // own opening.
    if (connection->engine() == Engine::Persist) {
        openPersisted(source, params, std::move(connection));
        return;
    }

    QSqlQuery q(connection->database());
    // The rows are copied to the store in one forward pass, so the driver need not cache them for
    // stepping back. It must be set before the query runs.
    if (connection->engine() == Engine::SQLite || connection->engine() == Engine::ODBC)
        q.setForwardOnly(true);
    connection->runQuery(q, statement, params);
    const FinishOnExit finishing(q);
    // The connection and store are set only after the statement has run, so an error raised by the
    // engine leaves the recordset closed.
    connection_ = std::move(connection);
    store_ = std::make_shared<RowStore>();
    store_->source = source;
    store_->params = params;
    // The store takes the connection's rule for letter case, which goes with the rows from here
    // on.
    store_->letterCase = connection_->letterCase();
    if (connection_->engine() == Engine::ODBC) {
        describeDriverColumns(q);
        fetchDriverRows(q);
    } else {
        describe(q, statement, table);
        fetch(q, statement);
    }
    q.finish();
    initClientCursor();
    // The view starts with the stored rows in the order they were fetched. Position 0 is then the
    // first row or, with an empty view, BOF and EOF at once.
    resetView();
    pos_ = 0;
}

void Recordset::openAppendOnly(const QString& table, std::shared_ptr<Connection> connection, int cursorType)
{
    close();
    if (!connection || !connection->isOpen())
        raise(3709, "The connection cannot be used to perform this operation. It is either closed or invalid in this context.");
    QString name;
    // Unlike open(), this accepts nothing but a bare table name; a statement is refused.
    if (!plainTableName(table, name))
        connection->fail(adErrInvalidArgument,
                         QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."));
    cursorType_ = cursorType;
    // The lock type must be set before the fields are described, because it decides whether they
    // are marked updatable.
    lockType_ = adLockOptimistic;
    // The fields come from the table's shape, which the connection reads once:
    // a statement run only to describe an empty result would cost a round
    // trip to the server before every insert. A name the connection does not
    // know as a table (a view, a table gone) is asked of the engine, which
    // answers with its own error or description.
    const TableInfo& info = connection->tableInfo(name);
    if (info.exists && (connection->engine() == Engine::SQLite || connection->engine() == Engine::PostgreSQL)) {
        // Moving the pointer does not move the Connection itself, so info still refers to its
        // table description when describeTable reads it below.
        connection_ = std::move(connection);
        store_ = std::make_shared<RowStore>();
        store_->source = name;
        store_->appendOnly = true;
        store_->letterCase = connection_->letterCase();
        describeTable(info);
    } else {
        // The condition is false for each row, so the result brings the columns alone. The name
        // consists of letters, digits and underscores, so it can stand here unquoted.
        const QString statement = QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(name);
        QSqlQuery q(connection->database());
        q.setForwardOnly(connection->engine() == Engine::SQLite);
        connection->runQuery(q, statement);
        const FinishOnExit finishing(q);
        connection_ = std::move(connection);
        store_ = std::make_shared<RowStore>();
        store_->source = name;
        store_->appendOnly = true;
        store_->letterCase = connection_->letterCase();
        describe(q, statement, name);
        q.finish();
    }
    initClientCursor();
    resetView();
    pos_ = 0;
}

namespace {

QString sqliteText16(const void* text)
{
    // A null pointer becomes a null string, not an empty one. describeColumns relies on the
    // difference to tell a column without a declared type or table.
    return text ? QString(static_cast<const QChar*>(text)) : QString();
}

// Whether the engine's UTF-16 text is the kept one (null for null).
bool sameText16(const void* text, const QString& kept)
{
    if (!text)
        return kept.isNull();
    // QString treats null and empty as equal, so the null test has to be made separately.
    return !kept.isNull() && QStringView(static_cast<const char16_t*>(text)) == kept;
}

// A column of an SQLite statement as the engine reports it: name, declared
// type, table and origin column.
SqliteColumnId sqliteColumn(sqlite3_stmt* stmt, int i)
{
    return {sqliteText16(sqlite3_column_name16(stmt, i)), sqliteText16(sqlite3_column_decltype16(stmt, i)),
            sqliteText16(sqlite3_column_table_name16(stmt, i)), QByteArray(sqlite3_column_origin_name(stmt, i))};
}

// Whether the statement's columns are still those the shape was made from
// (another desk may have added a column to a table read with "*").
bool sameColumns(sqlite3_stmt* stmt, const RecordShape& shape)
{
    // The count is compared first, which makes the indexing into shape.columns valid and settles
    // an added or dropped column at once.
    const int n = sqlite3_column_count(stmt);
    if (size_t(n) != shape.columns.size())
        return false;
    for (int i = 0; i < n; ++i) {
        const SqliteColumnId& c = shape.columns[size_t(i)];
        if (!sameText16(sqlite3_column_name16(stmt, i), c.name)
            || !sameText16(sqlite3_column_decltype16(stmt, i), c.declared)
            || !sameText16(sqlite3_column_table_name16(stmt, i), c.table)
            || qstrcmp(sqlite3_column_origin_name(stmt, i), c.origin) != 0)
            return false;
    }
    return true;
}

} // namespace

static PgColumnId pgColumn(const PGresult* res, int i)
{
    return {QByteArray(PQfname(res, i)), quint32(PQftype(res, i)), quint32(PQftable(res, i)), PQftablecol(res, i)};
}

static bool sameColumns(const PGresult* res, const RecordShape& shape)
{
    const int n = PQnfields(res);
    if (size_t(n) != shape.pgColumns.size())
        return false;
    for (int i = 0; i < n; ++i) {
        const PgColumnId& c = shape.pgColumns[size_t(i)];
        // The numbers are compared before the name, which needs a string comparison. Type, table
        // and attribute number all matter, because the field's type and its link to a table column
        // were derived from them.
        if (PQftype(res, i) != c.type || PQftable(res, i) != c.table || PQftablecol(res, i) != c.column
            || qstrcmp(PQfname(res, i), c.name) != 0)
            return false;
    }
    return true;
}

// The PostgreSQL result behind a query, or null on another engine.
static const PGresult* pgResultOf(const QSqlQuery& query)
{
    // The driver hands its native handle over as a QVariant, and the type name tells whether it is
    // a PostgreSQL result. The result still belongs to the query, so the pointer is good only
    // while the query holds it.
    const QVariant h = query.result() ? query.result()->handle() : QVariant();
    if (h.isValid() && (qstrcmp(h.typeName(), "PGresult*") == 0 || qstrcmp(h.typeName(), "pg_result*") == 0))
        return *static_cast<PGresult* const*>(h.constData());
    return nullptr;
}

void Recordset::describe(QSqlQuery& query, const QString& statement, const QString& tableHint)
{
    // Describing a statement's columns costs about as much as running a
    // small statement: the description is kept with the connection and used
    // again while the statement has the same columns (on SQLite, inside a
    // transaction, while the schema version is the one it was made on).
    sqlite3_stmt* const sqliteStmt = sqliteStatementOf(query);
    const PGresult* const pgResult = sqliteStmt ? nullptr : pgResultOf(query);
    QString shapeKey;
    int cookie = -1;
    if (sqliteStmt || pgResult) {
        // The lock type is part of the key because it decides the updatable flags: the same
        // statement opened read-only and for writing keeps two shapes, ending in R and W. The
        // separator keeps statement and hint from running together.
        shapeKey = statement + QChar(0x1F) + tableHint + (lockType_ != adLockReadOnly ? u'W' : u'R');
        if (sqliteStmt)
            cookie = connection_->transactionCookie(sqlite3_db_handle(sqliteStmt));
        // On SQLite an equal cookie settles the match without looking at the columns. With no
        // cookie (-1) or a different one, the columns are compared one by one, as is done for
        // PostgreSQL.
        if (const std::shared_ptr<const RecordShape> kept = connection_->recordShape(shapeKey);
            kept
            && (sqliteStmt ? (cookie >= 0 && kept->cookie == cookie) || sameColumns(sqliteStmt, *kept)
                           : sameColumns(pgResult, *kept))) {
            takeShape(*kept);
            return;
        }
    }
    describeColumns(query, statement, tableHint);
    if (sqliteStmt || pgResult) {
        std::shared_ptr<RecordShape> shape = storeShape();
        // The cookie and column identities are kept beside the fields only for the comparison
        // above; takeShape() does not read them.
        shape->cookie = cookie;
        const int n = sqliteStmt ? sqlite3_column_count(sqliteStmt) : PQnfields(pgResult);
        for (int i = 0; i < n; ++i) {
            if (sqliteStmt)
                shape->columns.push_back(sqliteColumn(sqliteStmt, i));
            else
                shape->pgColumns.push_back(pgColumn(pgResult, i));
        }
        connection_->keepRecordShape(shapeKey, std::move(shape));
    }
}

void Recordset::describeColumns(QSqlQuery& query, const QString& statement, const QString& tableHint)
{
    // The name after FROM is no more than a candidate: it counts only if the connection knows it
    // as a table, and the columns' origins below still have to agree.
    const QString tableName = tableHint.isEmpty() ? firstFromName(statement) : tableHint;
    const TableInfo* table = nullptr;
    if (!tableName.isEmpty()) {
        const TableInfo& t = connection_->tableInfo(tableName);
        if (t.exists)
            table = &t;
    }

    struct Origin {
        QString name;
        DataType declared = DataType::Empty;
        bool hasDeclared = false;
        bool ofTable = false;     // a plain column of `table`
        bool otherTable = false;  // a plain column of some other relation
        QString column;
    };
    std::vector<Origin> cols;
    if (sqlite3_stmt* stmt = sqliteStatementOf(query)) {
        const int n = sqlite3_column_count(stmt);
        for (int i = 0; i < n; ++i) {
            Origin o;
            const SqliteColumnId id = sqliteColumn(stmt, i);
            o.name = id.name;
            // SQLite reports no declared type for an expression, so its field type is left to
            // computedColumnType() or stays Empty.
            if (!id.declared.isNull()) {
                o.declared = Connection::typeFromDeclared(id.declared);
                o.hasDeclared = true;
            }
            const char* c = sqlite3_column_origin_name(stmt, i);
            if (!id.table.isNull() && c) {
                // SQLite gives the table's real name here even if the statement uses an alias, so
                // an aliased table is still recognised.
                if (table && id.table.compare(table->name, Qt::CaseInsensitive) == 0) {
                    o.ofTable = true;
                    o.column = QString::fromUtf8(c);
                } else {
                    o.otherTable = true;
                }
            }
            cols.push_back(o);
        }
    } else if (const PGresult* res = pgResultOf(query)) {
        const int n = PQnfields(res);
        for (int i = 0; i < n; ++i) {
            Origin o;
            o.name = QString::fromUtf8(PQfname(res, i));
            o.declared = typeFromPgOid(PQftype(res, i));
            o.hasDeclared = true;
            const Oid rel = PQftable(res, i);
            const int col = PQftablecol(res, i);
            // An expression has no table, and system columns have attribute numbers below 1;
            // neither can be written, so both stay without an origin.
            if (rel != InvalidOid && col > 0) {
                if (table && rel == table->oid) {
                    o.ofTable = true;
                    // By attribute number, not by place: a dropped column
                    // leaves a gap in the numbers. A column another desk
                    // added since the shape was read keeps its own name.
                    o.column = o.name;
                    for (const TableColumn& tc : table->columns)
                        if (tc.number == col)
                            o.column = tc.name;
                } else {
                    o.otherTable = true;
                }
            }
            cols.push_back(o);
        }
    } else {
        // Other engines give names alone. With no origin known, none of these fields becomes
        // updatable, and values pass through readValue without a fixed type.
        const QSqlRecord rec = query.record();
        for (int i = 0; i < rec.count(); ++i) {
            Origin o;
            o.name = rec.fieldName(i);
            cols.push_back(o);
        }
    }

    // "The one table a statement reads": a join or a view makes every field
    // read-only.
    bool single = table != nullptr;
    // One column from another relation is enough to make the whole result read-only. An expression
    // sets neither flag, so "SELECT OrderID, Qty * 2 FROM OrderLines" remains writable in OrderID,
    // unless that is an AutoNumber.
    for (const Origin& o : cols)
        if (o.otherTable)
            single = false;
    store_->table = single ? table->name : QString();

    const bool writable = single && lockType_ != adLockReadOnly;
    store_->fields.clear();
    store_->fieldIndex.clear();
    for (const Origin& o : cols) {
        FieldInfo f;
        f.name = canonicalColumnName(o.name);
        const DataType computed = computedColumnType(o.name);
        // A type worked out from the name applies just to columns that are not plain columns of
        // the table; for those the declared type stands.
        if (!o.ofTable && computed != DataType::Empty)
            f.type = computed;
        else
            f.type = o.declared;
        if (o.ofTable && single) {
            f.column = o.column;
            // The lookup goes by the table's own column name, not the name in the result, so an
            // aliased column still gets its key and AutoNumber flags.
            const int ci = table->indexOf(o.column);
            if (ci >= 0) {
                const TableColumn& tc = table->columns[size_t(ci)];
                f.key = tc.primaryKey;
                f.autoNumber = tc.autoNumber;
                // The table's type fills the gap only when the engine declared none for the result
                // column.
                if (tc.type != DataType::Empty && !o.hasDeclared)
                    f.type = tc.type;
            }
            f.updatable = writable && !f.autoNumber;
        }
        // The index is taken before the push_back, so it is the place the field is about to get.
        store_->fieldIndex.insert(f.name, int(store_->fields.size()));
        store_->fields.push_back(f);
    }
}

void Recordset::describeTable(const TableInfo& table)
{
    // What describeColumns makes of "SELECT * FROM table" for an updatable
    // recordset: every column a plain, updatable column of the table (its
    // AutoNumber key excepted), typed by its declared type. Kept with the
    // connection as long as the table's shape it was made from.
    const QString shapeKey = QChar(0x1E) + table.name + (lockType_ != adLockReadOnly ? u'W' : u'R');
    if (const std::shared_ptr<const RecordShape> kept = connection_->recordShape(shapeKey)) {
        takeShape(*kept);
        return;
    }
    store_->table = table.name;
    store_->fields.clear();
    store_->fieldIndex.clear();
    for (const TableColumn& tc : table.columns) {
        FieldInfo f;
        f.name = canonicalColumnName(tc.name);
        f.type = tc.type;
        f.column = tc.name;
        f.key = tc.primaryKey;
        f.autoNumber = tc.autoNumber;
        // The AutoNumber column is left to the engine; its value comes back through RETURNING
        // after the insert.
        f.updatable = lockType_ != adLockReadOnly && !f.autoNumber;
        store_->fieldIndex.insert(f.name, int(store_->fields.size()));
        store_->fields.push_back(f);
    }
    connection_->keepRecordShape(shapeKey, storeShape());
}

void Recordset::takeShape(const RecordShape& shape)
{
    // These are copies, so the kept shape is not changed by what this recordset does with its
    // store.
    store_->table = shape.table;
    store_->fields = shape.fields;
    store_->fieldIndex = shape.fieldIndex;
}

std::shared_ptr<RecordShape> Recordset::storeShape() const
{
    // Holds the field description without any rows, so keeping it with the connection does not
    // keep the data alive.
    auto shape = std::make_shared<RecordShape>();
    shape->table = store_->table;
    shape->fields = store_->fields;
    shape->fieldIndex = store_->fieldIndex;
    return shape;
}

namespace {

// A column's value on the current row. QPSQL turns a timestamp into a
// QDateTime read as the desk's local time: a stored wall-clock time in a
// daylight-saving gap becomes invalid, and any zone conversion moves it. Our
// dates are zone-free, so on PostgreSQL a date column is read from the text
// the server sent ('YYYY-MM-DD HH:MM:SS' under the ISO date style the
// connection sets).
QVariant columnValue(const QSqlQuery& query, const PGresult* pg, int column, DataType type)
{
    if (pg && type == DataType::Date) {
        const int rows = PQntuples(pg);
        int row = query.at();
        // When the result holds a single row, at() counts through the whole query while the result
        // has only index 0: at row 7 with one row in the result, row 0 is read. Otherwise -1 leads
        // to the driver's own value below.
        if (row >= rows) // one row per result when the driver fetches row by row
            row = rows == 1 ? 0 : -1;
        if (row >= 0 && column < PQnfields(pg)) {
            // A database null is returned as a null variant, because PQgetvalue gives an empty
            // string for it and readValue could not tell the two apart.
            if (PQgetisnull(pg, row, column))
                return QVariant(QMetaType::fromType<QString>());
            return QVariant(QString::fromUtf8(PQgetvalue(pg, row, column)));
        }
    }
    return query.value(column);
}

} // namespace

std::vector<vb::Value> Recordset::readRow(QSqlQuery& query) const
{
    const auto& fields = store_->fields;
    // Looked up again for each row, because a driver that fetches row by row replaces its result
    // with each step.
    const PGresult* pg = pgResultOf(query);
    std::vector<vb::Value> values;
    values.reserve(fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        values.emplace_back(readValue(columnValue(query, pg, int(i), fields[i].type), fields[i].type));
    return values;
}

void Recordset::fetch(QSqlQuery& query, const QString&)
{
    // The size is -1 when the driver does not know it, as with a forward-only query; the rows are
    // then stored without reserving space.
    const int size = query.size();
    if (size > 0)
        store_->rows.reserve(size_t(size));
    while (query.next())
        store_->append(readRow(query));
}

void Recordset::resetView()
{
    // Entries are indexes into the store, not pointers, so they stay valid when the row container
    // grows. pos_ is not touched and has to be set by the caller.
    view_.clear();
    if (!store_)
        return;
    view_.reserve(store_->rows.size());
    for (size_t i = 0; i < store_->rows.size(); ++i)
        if (!store_->rows[i].deleted)
            view_.push_back(int(i));
}

bool Recordset::supports(int option) const
{
    if (!store_)
        return false;
    // table is empty for joins, views and computed results, so these are not writable whatever the
    // lock type.
    const bool writable = !store_->table.isEmpty() && lockType_ != adLockReadOnly && !readOnlyClone_;
    switch (option) {
    case adUpdate:
    case adAddNew:
    case adDelete:
        return writable;
    default:
        return true;
    }
}

// ---- moves -------------------------------------------------------------

bool Recordset::bof() const
{
    requireOpen();
    // An empty view is at BOF and EOF together, whatever pos_ holds.
    return view_.empty() || pos_ < 0;
}

bool Recordset::eof() const
{
    requireOpen();
    return view_.empty() || pos_ >= long(view_.size());
}

void Recordset::moveFirst()
{
    requireOpen();
    // A pending edit is written before the position changes. If the write raises an error, the
    // move does not happen, the edit stays pending and no signal is sent.
    if (editMode_ != adEditNone)
        update();
    pos_ = 0;
    emit moveComplete();
}

void Recordset::moveLast()
{
    requireOpen();
    if (editMode_ != adEditNone)
        update();
    // The view's size is read after update(), which may have added a row to it.
    pos_ = view_.empty() ? 0 : long(view_.size()) - 1;
    emit moveComplete();
}

void Recordset::moveNext()
{
    requireOpen();
    // Stepping off the last row is allowed and leads to EOF; an error comes from the next call,
    // made while already at EOF.
    if (eof())
        raiseNoCurrent();
    if (editMode_ != adEditNone)
        update();
    // The step starts from where update() left pos_, which after an insert can be the new row.
    ++pos_;
    emit moveComplete();
}

void Recordset::movePrevious()
{
    requireOpen();
    if (bof())
        raiseNoCurrent();
    if (editMode_ != adEditNone)
        update();
    // From EOF this lands on the last row, since pos_ equals the view's size there.
    --pos_;
    emit moveComplete();
}

void Recordset::move(long count)
{
    requireOpen();
    // A move by 0 returns early, so it neither writes a pending edit nor sends the signal.
    if (count == 0)
        return;
    if (editMode_ != adEditNone)
        update();
    long target = pos_ + count;
    // A target out of range is clamped, not refused: with 5 rows and pos_ at 3, move(10) stops at
    // 5, which is EOF, and move(-10) at -1, which is BOF.
    if (target < 0)
        target = -1;
    if (target > long(view_.size()))
        target = long(view_.size());
    pos_ = target;
    emit moveComplete();
}

// ---- fields -----------------------------------------------------------

int Recordset::fieldCount() const
{
    requireOpen();
    return int(store_->fields.size());
}

const FieldInfo& Recordset::field(int index) const
{
    requireOpen();
    if (index < 0 || index >= int(store_->fields.size()))
        raiseNotFound();
    return store_->fields[size_t(index)];
}

int Recordset::fieldIndex(const QString& name) const
{
    // Gives -1 for an unknown name and also while closed; the callers that need an error raise it
    // themselves.
    return store_ ? store_->indexOf(name) : -1;
}

vb::Value Recordset::value(int index) const
{
    // Called just for its checks: it raises an error when the recordset is closed or the index is
    // out of range.
    field(index);
    requireCurrent();
    // During an edit the values come from pending_, so a caller reads back what it has just
    // assigned although the store still holds the old row.
    if (editMode_ != adEditNone)
        return pending_[size_t(index)];
    return currentRow()->values[size_t(index)];
}

vb::Value Recordset::value(const QString& name) const
{
    requireOpen();
    const int i = fieldIndex(name);
    if (i < 0)
        raiseNotFound();
    return value(i);
}

vb::Value Recordset::originalValue(const QString& name) const
{
    requireOpen();
    const int i = fieldIndex(name);
    if (i < 0)
        raiseNotFound();
    requireCurrent();
    // A row being added has no earlier values, so each field's original is Null.
    if (editMode_ == adEditAdd)
        return vb::Value::null();
    const StoredRow* row = currentRow();
    // Pending edits are kept apart from the row, so its stored values are still the ones last read
    // unless a separate original was recorded.
    return row->original ? (*row->original)[size_t(i)] : row->values[size_t(i)];
}

bool Recordset::isFieldUpdatable(const QString& name) const
{
    const int i = fieldIndex(name);
    // The index is tested first: a closed recordset gives -1, and store_ must not be followed
    // then.
    return i >= 0 && store_->fields[size_t(i)].updatable && !readOnlyClone_;
}

void Recordset::setValue(int index, const vb::Value& v)
{
    const FieldInfo& f = field(index);
    requireCurrent();
    if (!supports(adUpdate))
        raiseCannotUpdate();
    if (!f.updatable)
        raise(-2147217887, "Multiple-step operation generated errors. Check each status value.");
    // Converted before anything is changed, so a value that cannot become the field's type raises
    // its error without starting an edit or disturbing one under way.
    vb::Value typed = coerce(v, f.type);
    // The first assignment copies the whole current row, so unassigned fields read the same during
    // the edit. Later assignments just overwrite their own place.
    if (editMode_ == adEditNone) {
        pending_ = currentRow()->values;
        assigned_.assign(pending_.size(), false);
        editMode_ = adEditInProgress;
    }
    pending_[size_t(index)] = std::move(typed);
    // Marked even if the value equals the old one. writeUpdate() compares the values itself, while
    // writeInsert() goes by this mark, so a Null assigned on purpose is sent and a field left
    // alone gets the column's default.
    assigned_[size_t(index)] = true;
}

void Recordset::setValue(const QString& name, const vb::Value& v)
{
    requireOpen();
    const int i = fieldIndex(name);
    if (i < 0)
        raiseNotFound();
    setValue(i, v);
}

// ---- writes -------------------------------------------------------------

void Recordset::addNew()
{
    requireOpen();
    if (!supports(adAddNew))
        raiseCannotUpdate();
    if (editMode_ != adEditNone)
        update();
    // Taken after the earlier edit has been written, since that write may move pos_.
    // cancelUpdate() returns to this position.
    posBeforeAdd_ = pos_;
    pending_.assign(store_->fields.size(), vb::Value::null());
    assigned_.assign(pending_.size(), false);
    editMode_ = adEditAdd;
}

void Recordset::cancelUpdate()
{
    requireOpen();
    if (editMode_ == adEditAdd)
        pos_ = posBeforeAdd_;
    endEdit();
}

void Recordset::endEdit()
{
    // Ends the edit without writing it; the stored row and pos_ stay as they are.
    editMode_ = adEditNone;
    pending_.clear();
    assigned_.clear();
}

void Recordset::update()
{
    requireOpen();
    if (editMode_ == adEditNone)
        return;
    if (!connection_ || !connection_->isOpen())
        raise(adErrObjectClosed, "Operation is not allowed when the object is closed.");
    if (editMode_ == adEditAdd) {
        writeInsert();
    } else {
        // The row being edited is the one at pos_, which holds because the moves write or end an
        // edit before they change the position.
        StoredRow* row = currentRow();
        if (!row)
            raiseNoCurrent();
        writeUpdate(*row);
    }
}

void Recordset::applyReturned(QSqlQuery& query, std::vector<vb::Value>& values)
{
    const QSqlRecord rec = query.record();
    const PGresult* pg = pgResultOf(query);
    for (int j = 0; j < rec.count(); ++j) {
        // Matched by name, not by place, and returned columns that the recordset does not hold are
        // passed over. This is how an assigned key or a column default reaches the row.
        const int i = store_->indexOf(rec.fieldName(j));
        if (i >= 0) {
            const DataType type = store_->fields[size_t(i)].type;
            values[size_t(i)] = readValue(columnValue(query, pg, j, type), type);
        }
    }
}

void Recordset::appendReturning(QString& sql) const
{
    // The table's columns this recordset holds, named: a statement with "*"
    // would have to be prepared afresh at every run (another desk may add a
    // column), while this text stays the same and is kept prepared.
    bool any = false;
    for (const FieldInfo& f : store_->fields) {
        if (f.column.isEmpty())
            continue;
        sql += any ? QLatin1String(", ") : QLatin1String(" RETURNING ");
        appendQuoted(sql, f.column);
        any = true;
    }
    // With no field tied to a table column, all columns are asked for, so that the statement still
    // returns a row.
    if (!any)
        sql += QLatin1String(" RETURNING *");
}

void Recordset::writeInsert()
{
    const auto& fields = store_->fields;
    std::vector<vb::Value> params;
    QString columns, marks;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Unassigned columns are left out altogether, not sent as Null, so the engine can apply
        // their defaults.
        if (!assigned_[i] || !fields[i].updatable || fields[i].column.isEmpty())
            continue;
        if (!params.empty()) {
            columns += QLatin1String(", ");
            marks += QLatin1String(", ");
        }
        appendQuoted(columns, fields[i].column);
        marks += QLatin1Char('?');
        params.push_back(pending_[i]);
    }
    QString sql;
    sql.reserve(64 + 2 * columns.size() + marks.size());
    sql += QLatin1String("INSERT INTO ");
    appendQuoted(sql, store_->table);
    // An empty column list is not valid SQL, so addNew() followed directly by update() takes this
    // form.
    if (params.empty())
        sql += QLatin1String(" DEFAULT VALUES");
    else
        sql += QLatin1String(" (") + columns + QLatin1String(") VALUES (") + marks + QLatin1Char(')');
    appendReturning(sql);

    QSqlQuery q = connection_->writingQuery();
    // Setting Customer and Qty sends INSERT INTO "Orders" ("Customer", "Qty") VALUES (?, ?) with a
    // RETURNING list. If it raises an error, the edit is still pending and can be corrected or
    // cancelled.
    connection_->runQuery(q, sql, params);
    const FinishOnExit finishing(q);
    std::vector<vb::Value> values = pending_;
    if (q.next())
        applyReturned(q, values);
    q.finish();
    // The row joins the store only after the engine has accepted it, with pending_ as the base and
    // the returned values laid over it.
    StoredRow& row = store_->append(std::move(values));
    // The index is copied out at once, so nothing below depends on the reference to the row.
    const int rowIndex = int(row.id - 1);
    // The edit ends before the cursor is told of the row, so whatever runs there no longer finds
    // an edit pending.
    endEdit();
    clientCursorRowAdded(rowIndex);
    // The new row becomes current if the view lists it. If it does not, this loop leaves pos_
    // alone.
    for (size_t i = 0; i < view_.size(); ++i)
        if (view_[i] == rowIndex)
            pos_ = long(i);
}

void Recordset::writeUpdate(StoredRow& row)
{
    const auto& fields = store_->fields;
    const bool pg = connection_->engine() == Engine::PostgreSQL;
    // A plain = is not true for two nulls, so a column that was Null before the edit would make
    // the row impossible to find. These forms treat null as equal to null.
    const QString same = pg ? QStringLiteral(" IS NOT DISTINCT FROM ?") : QStringLiteral(" IS ?");
    QStringList sets, where;
    std::vector<vb::Value> setParams, whereParams;
    bool hasKey = false;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].key && !fields[i].column.isEmpty()) {
            hasKey = true;
            where << quoteIdent(fields[i].column) + QStringLiteral(" = ?");
            // The key is compared with its stored value, not the pending one, so the row is found
            // even when the edit changes the key.
            whereParams.push_back(row.values[i]);
        }
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        // Letter for letter: a change of case is a change, even in a column
        // that compares without case.
        if (!assigned_[i] || pending_[i].identical(row.values[i]))
            continue;
        sets << quoteIdent(fields[i].column) + QStringLiteral(" = ?");
        setParams.push_back(pending_[i]);
        // Changed columns are also compared with the value last read, so a change made elsewhere
        // to the same column stops the update. Columns not being changed are not compared, so two
        // desks may edit different fields of one row. Key columns are already in the list.
        if (!fields[i].key) {
            where << quoteIdent(fields[i].column) + same;
            whereParams.push_back(row.values[i]);
        }
    }
    // Nothing really changed, so no statement is sent and the edit simply ends.
    if (sets.isEmpty()) {
        endEdit();
        return;
    }
    if (!hasKey)
        connection_->fail(adErrFeatureNotAvailable,
                          QStringLiteral("Insufficient key column information for updating or refreshing."));
    QString sql = QStringLiteral("UPDATE ") + quoteIdent(store_->table) + QStringLiteral(" SET ")
        + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    appendReturning(sql);
    // The SET marks come before the WHERE marks in the text, so their values must too. Changing
    // Qty from 5 to 7 in the row with key 42 gives 7, 42, 5.
    std::vector<vb::Value> params = std::move(setParams);
    params.insert(params.end(), whereParams.begin(), whereParams.end());

    QSqlQuery q = connection_->writingQuery();
    connection_->runQuery(q, sql, params);
    const FinishOnExit finishing(q);
    // The statement returns each row it updates, so no row here means the WHERE found none.
    if (!q.next()) {
        q.finish();
        // Another desk changed or deleted the row since it was read. The
        // edit stays pending so the caller can cancel it.
        connection_->fail(adErrRowNotFound,
                          QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
    }
    // The stored row is replaced only after the update has succeeded, and in place, so its id and
    // its index in the view still hold.
    std::vector<vb::Value> values = pending_;
    applyReturned(q, values);
    q.finish();
    row.values = std::move(values);
    // The values just written become the ones originalValue() reports.
    row.original.reset();
    endEdit();
}

void Recordset::deleteCurrent()
{
    requireCurrent();
    if (!supports(adDelete))
        raiseCannotUpdate();
    // A row being added is not in the database yet, so deleting it means dropping the edit; no
    // statement is sent.
    if (editMode_ == adEditAdd) {
        cancelUpdate();
        return;
    }
    if (!connection_ || !connection_->isOpen())
        raise(adErrObjectClosed, "Operation is not allowed when the object is closed.");
    StoredRow* row = currentRow();
    QStringList where;
    std::vector<vb::Value> params;
    // The key alone identifies the row: changes made to its other columns elsewhere do not stop
    // the delete, unlike in writeUpdate().
    for (size_t i = 0; i < store_->fields.size(); ++i) {
        if (store_->fields[i].key && !store_->fields[i].column.isEmpty()) {
            where << quoteIdent(store_->fields[i].column) + QStringLiteral(" = ?");
            params.push_back(row->values[i]);
        }
    }
    if (where.isEmpty())
        connection_->fail(adErrFeatureNotAvailable,
                          QStringLiteral("Insufficient key column information for updating or refreshing."));
    // Pending changes to the row are dropped before the statement runs, so they are gone even if
    // the delete fails.
    endEdit();
    const long n = connection_->execute(QStringLiteral("DELETE FROM ") + quoteIdent(store_->table) + QStringLiteral(" WHERE ")
                                            + where.join(QStringLiteral(" AND ")),
                                        params);
    if (n == 0)
        connection_->fail(adErrRowNotFound,
                          QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
    // Flagged and not removed, because views hold indexes into the rows and ids are turned into
    // indexes.
    row->deleted = true;
    view_.erase(view_.begin() + pos_);
    // Steps back so that the next moveNext() reaches the row after the deleted one: with rows 10,
    // 11, 12 and pos_ at 1, the view becomes 10, 12 and pos_ 0, and moveNext() lands on 12.
    --pos_;
    clientCursorRowsDeleted();
}

} // namespace ado
