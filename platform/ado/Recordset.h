#pragma once
// Recordset: our stand-in for the ADO Recordset with a client-side cursor.
//
// Opening runs the statement once and fetches every row into memory (a
// snapshot); moves, field reads, Filter, Sort and Find then work on that
// snapshot. Writes go to the database at once, through bound parameters:
//   - AddNew + Update: INSERT ... RETURNING its columns, so the row then
//     holds the stored values and its new AutoNumber key;
//   - edit + Update: UPDATE ... RETURNING its columns with ADO's optimistic
//     criteria:
//     the key plus every changed column compared with its original value,
//     Null-safe (IS on SQLite, IS NOT DISTINCT FROM on PostgreSQL); no row
//     matched means another desk changed or deleted it, and is an error;
//   - Delete: DELETE by the key.
// A field is updatable when it is a plain column of the one base table the
// statement reads (not a computed or view column) and not an AutoNumber key.
// A value counts as changed when it differs letter for letter from the
// original (case counts, even where the column compares without case).
//
// Types: each field has the kind of its declared column type (SQLite's
// declared type, PostgreSQL's column type): INT/INTEGER/BIGINT -> Long,
// SMALLINT -> Boolean (Yes/No, -1/0), REAL/DOUBLE/FLOAT/NUMERIC -> Double,
// DATE/TIME/DATETIME/TIMESTAMP -> Date, anything textual -> Text; a computed
// column takes the type the schema declared for it (Catalog.h), else its
// values' own kinds. Dates travel as zone-free text 'YYYY-MM-DD HH:MM:SS'
// both ways; a Time column holds 1899-12-30 plus the time.
//
// Field names: looked up without regard to case; each field carries its
// canonical name from the schema (Catalog.h).
//
// Rows live in a RowStore shared by the recordset and its clones. Each row
// has a stable id (its bookmark) that never changes while the store lives;
// a deleted row stays in the store, marked. A row's values are one block of
// vb::Values of 32 bytes each (numbers and dates held in place, texts shared
// with the driver's), so a loaded list takes less heap than the same rows
// held as QVariants. A recordset's cursor is a view:
// the list of row indices it shows (filtered and sorted) and a position in
// that list.
//
// Which file implements what:
//   Recordset.cpp              open/close, fetch and typing, fields and
//                              values, moves, AddNew/Update/Delete/CancelUpdate
//   RecordsetClientCursor.cpp  Filter, Sort, Find, Clone, Bookmark, Resync,
//                              disconnect, RecordCount, AbsolutePosition and
//                              the view rebuild (rebuildView)
// The client-cursor state that only RecordsetClientCursor.cpp uses lives in
// RecordsetClientCursor.h (ClientCursorState).

#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/RowFields.h"
#include "platform/ado/Types.h"
#include "platform/vb/Value.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace ado {

struct ClientCursorState; // RecordsetClientCursor.h

struct FieldInfo {
    QString name;           // canonical name
    QString column;         // the base table's column it reads, empty when computed or not of that table
    DataType type = DataType::Empty;
    bool updatable = false;
    bool key = false;       // part of the base table's primary key
    bool autoNumber = false;
    int attributes() const; // adFldUpdatable / adFldUnknownUpdatable / adFldKeyColumn / adFldMayBeNull
};

// A field's name as a key that ignores letter case, as field names are
// looked up: two names are the same key when their lower-case forms are
// equal. A name in plain ASCII (every column's) is hashed and compared
// without making its lower-case copy.
struct FieldName {
    QString name;
    FieldName(const QString& n) : name(n) {} // NOLINT: any name is a key
    friend bool operator==(const FieldName& a, const FieldName& b);
    friend size_t qHash(const FieldName& key, size_t seed);
};
using FieldNameIndex = QHash<FieldName, int>;

// An SQLite column as the engine reports it. The name, declared type and
// table are asked for in UTF-16, as the Qt driver asks for them after every
// run: asked for in UTF-8 as well, the engine would convert them back and
// forth on each run of the statement.
struct SqliteColumnId {
    QString name;
    QString declared; // null for an expression
    QString table;    // null for an expression
    QByteArray origin;
};

// A PostgreSQL result's column as a shape keeps it.
struct PgColumnId {
    QByteArray name;
    quint32 type = 0;   // the type's oid
    quint32 table = 0;  // the table's oid, 0 for none
    int column = 0;     // the attribute number in that table
};

// What describe made of a statement's columns, kept by the connection so
// that the next run of the same statement need not make it again. The
// columns as the engine reported them (on SQLite each one's name, declared
// type, table and origin) tell that the statement still has that shape
// (which a transaction that read the same schema version need not ask).
struct RecordShape {
    QString table;
    std::vector<FieldInfo> fields;
    FieldNameIndex fieldIndex;
    std::vector<SqliteColumnId> columns;            // SQLite
    std::vector<PgColumnId> pgColumns;              // PostgreSQL
    int cookie = -1; // the schema version it was made on inside a transaction, else -1
};

struct StoredRow {
    quint64 id = 0;                     // the bookmark: stable for the store's life
    std::vector<vb::Value> values;      // as stored now
    // The values as read, when they differ from values (after an Update the
    // stored values are the new originals, so this is only set while a row
    // is in an edit or kept by a clone's pending add). Null pointer = values.
    std::unique_ptr<std::vector<vb::Value>> original;
    bool deleted = false;
};

// The rows of a snapshot, shared by a recordset and its clones.
struct RowStore {
    std::vector<FieldInfo> fields;
    FieldNameIndex fieldIndex;          // name, in any letter case -> field index
    std::vector<StoredRow> rows;        // row index = id - 1
    QString source;                     // the statement (or table) the rows came from
    std::vector<vb::Value> params;      // the values bound to the statement's '?' places, in order
    QString table;                      // the base table writes go to; empty = read-only
    bool appendOnly = false;
    LetterCase letterCase = LetterCase::Unicode; // the engine's rule Filter, Find and Sort follow
    quint64 nextId = 1;

    int indexOf(const QString& name) const; // -1 when absent
    StoredRow& append(std::vector<vb::Value> values); // assigns the id
    StoredRow* byId(quint64 id);
};

class Recordset : public QObject, public RowFields {
    Q_OBJECT
public:
    explicit Recordset(QObject* parent = nullptr);
    ~Recordset() override;

    // ---- opening and state (Recordset.cpp) --------------------------------
    void setCursorLocation(int location) { cursorLocation_ = location; }
    int cursorLocation() const { return cursorLocation_; }
    int cursorType() const { return cursorType_; }
    int lockType() const { return lockType_; }
    // Runs the statement (or reads the table of that name) and fetches every
    // row. Throws vb::RuntimeError on failure; the connection's errors()
    // then hold the provider's errors.
    void open(const QString& source, std::shared_ptr<Connection> connection,
              int cursorType = adOpenStatic, int lockType = adLockReadOnly, int options = -1);
    // The same with positional '?' places in the statement, each given its
    // value from params in order. The values are bound, never written into
    // the statement, so no value can change what the statement does; Resync
    // binds them again.
    void open(const QString& source, const std::vector<vb::Value>& params, std::shared_ptr<Connection> connection,
              int cursorType = adOpenStatic, int lockType = adLockReadOnly, int options = -1);
    // Opens a table for appending: its shape only, no rows, taken from the
    // table's shape the connection keeps (no statement runs for it).
    void openAppendOnly(const QString& table, std::shared_ptr<Connection> connection,
                        int cursorType = adOpenKeyset);
    void close();
    int state() const { return store_ ? adStateOpen : adStateClosed; }
    bool isOpen() const { return state() == adStateOpen; }
    const QString& source() const;
    std::shared_ptr<Connection> activeConnection() const { return connection_; }
    bool supports(int cursorOption) const;

    // ---- moves (Recordset.cpp) --------------------------------------------
    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(long count);

    // ---- fields (Recordset.cpp) -------------------------------------------
    int fieldCount() const;
    const FieldInfo& field(int index) const;       // throws adErrItemNotFound
    int fieldIndex(const QString& name) const;     // -1 when absent
    vb::Value value(int index) const;              // throws adErrNoCurrentRecord at BOF/EOF
    vb::Value value(const QString& name) const;
    vb::Value originalValue(const QString& name) const;
    void setValue(int index, const vb::Value& value);
    void setValue(const QString& name, const vb::Value& value);
    bool isFieldUpdatable(const QString& name) const;

    // RowFields
    bool hasField(const QString& name) const override { return fieldIndex(name) >= 0; }
    vb::Value fieldValue(const QString& name) const override { return value(name); }
    void setFieldValue(const QString& name, const vb::Value& v) override { setValue(name, v); }

    // ---- writes (Recordset.cpp) -------------------------------------------
    void addNew();
    void update();
    void cancelUpdate();
    void deleteCurrent();  // ADO's Delete of the current row
    int editMode() const { return editMode_; }

    // ---- client cursor (RecordsetClientCursor.cpp) --------------------------
    // Filter: 0 or "" (no filter; 0 reads back as 0) or a text in ADO's
    // filter syntax. A malformed filter throws adErrInvalidArgument.
    vb::Value filter() const;
    void setFilter(const vb::Value& filter);
    // Sort: "F1, F2 DESC"; "" clears.
    QString sort() const;
    void setSort(const QString& sort);
    // Find: one criterion; no match leaves EOF (adSearchForward) or BOF.
    // start: a bookmark, or Empty/missing for the current row.
    void find(const QString& criterion, long skipRecords = 0,
              int searchDirection = adSearchForward, const vb::Value& start = vb::Value());
    // Another cursor over the same rows (shared bookmarks).
    std::shared_ptr<Recordset> clone(int lockType = adLockUnspecified) const;
    vb::Value bookmark() const;
    void setBookmark(const vb::Value& bookmark);
    // Every row re-read from the database.
    void resync();
    // Drops the connection; the rows stay in memory, writes then fail.
    void disconnect();
    bool isDisconnected() const { return store_ && !connection_; }
    long recordCount() const;
    long absolutePosition() const; // 1-based; adPosBOF -2 / adPosEOF -3 / adPosUnknown -1
    void setAbsolutePosition(long position);

    // ---- rows by their place in this cursor's view (RecordsetView.cpp) ------
    // For bound widgets that draw only the rows they show: no cursor move, no
    // signal. row is 0-based in Filter and Sort order; the row in an edit
    // shows its edit buffer.
    long viewCount() const;                         // 0 when closed
    long viewPosition() const;                      // -1 at BOF, viewCount() at EOF
    vb::Value viewValue(long row, int field) const; // Empty outside the view
    vb::Value viewBookmark(long row) const;         // Empty outside the view
    long viewRowOfBookmark(const vb::Value& bookmark) const; // -1 when not shown

signals:
    void filtered();
    void sorted();
    void moveComplete();
    void requeried();
    void replaced();

private:
    // Recordset.cpp
    void requireOpen() const;
    void requireCurrent() const;
    StoredRow* currentRow() const;
    void fetch(QSqlQuery& query, const QString& statement);
    // The fields of the statement's columns (kept descriptions used again).
    void describe(QSqlQuery& query, const QString& statement, const QString& tableHint);
    void describeColumns(QSqlQuery& query, const QString& statement, const QString& tableHint);
    // The fields of every column of a table, from the shape the connection
    // keeps of it (the append-only open).
    void describeTable(const TableInfo& table);
    // The store's table and fields from a kept shape, and a shape of them to keep.
    void takeShape(const RecordShape& shape);
    std::shared_ptr<RecordShape> storeShape() const;
    std::vector<vb::Value> readRow(QSqlQuery& query) const;
    void resetView();          // every live row of the store, in store order
    void writeInsert();
    void writeUpdate(StoredRow& row);
    void applyReturned(QSqlQuery& query, std::vector<vb::Value>& values);
    // " RETURNING " and the table's columns the fields read.
    void appendReturning(QString& sql) const;
    void endEdit();

    // RecordsetClientCursor.cpp
    void rebuildView();        // applies filter and sort to the store's live rows
    void initClientCursor();   // after open/clone
    void clientCursorRowAdded(int rowIndex); // a row added through this cursor
    void clientCursorRowsDeleted();          // rows this cursor deleted leave the others' views
    void dropDeletedRows();                  // this view loses the store's deleted rows

    std::shared_ptr<RowStore> store_;
    std::shared_ptr<Connection> connection_;
    std::vector<int> view_;    // row indices into store_->rows, in cursor order
    long pos_ = 0;             // index into view_; -1 = BOF, view_.size() = EOF
    int cursorLocation_ = adUseClient;
    int cursorType_ = adOpenStatic;
    int lockType_ = adLockReadOnly;
    bool readOnlyClone_ = false;

    int editMode_ = adEditNone;
    std::vector<vb::Value> pending_;    // the edit buffer while editMode_ != adEditNone
    std::vector<bool> assigned_;        // fields given a value in the edit buffer
    long posBeforeAdd_ = 0;

    std::unique_ptr<ClientCursorState> cursor_;

    // Rows that come from no SQL engine of our own (RecordsetPersist.cpp,
    // RecordsetDriverRows.cpp).
    void openPersisted(const QString& path, const std::vector<vb::Value>& params,
                       std::shared_ptr<Connection> connection);
    void describeDriverColumns(QSqlQuery& query);
    void fetchDriverRows(QSqlQuery& query);

public:
    // ---- persisted rows (RecordsetPersist.cpp) ------------------------------
    // Writes the rows this cursor shows (Filter and Sort applied) to a file in
    // ADO's XML persistence format: the rowset schema (each field's name,
    // dt:type, rs:long for a long text), then one z:row per row with a Null
    // as an absent attribute. The file is replaced whole or not at all.
    // Throws vb::RuntimeError when closed or when the file cannot be written.
    void save(const QString& path) const;
};

// Reads a stored date ('YYYY-MM-DD HH:MM:SS', a 'T' between, a date alone or
// a time alone) into a Date; false when the text is none of these.
bool parseStoredDate(const QString& text, vb::Date& out);
// A Date as stored: 'YYYY-MM-DD HH:MM:SS' in whole seconds.
QString storedDateText(vb::Date date);

} // namespace ado
