#pragma once
// The common frame of the entity procedures (module mdlGantroEntities): the
// reference routines, the name look-ups, and the shared steps of every
// entity's Get, Set and Create. Each entity lives in its own file pair
// (BadgeEntity.h, VisitEntity.h, ...) and builds its procedures from these
// steps; entities/mdlGantroEntities.h includes them all.
//
// Nothing here raises to its caller. A Get that failed returns its record
// with Valid False and Failed True (no row: Valid False alone); a Set or Create that failed returns the entity's empty
// record with Failed True.
//
// Writes stop at the first failure. A column that cannot be written (a value
// the column cannot hold, a column that is gone) cancels the pending change:
// the row is not saved, so a failed Set changes nothing and a failed Create
// adds no row (outside a transaction a retry would otherwise add a second).
// A write that succeeded but whose re-read failed still reports Failed.
//
// How an entity uses the frame (the badge, BadgeEntity.cpp, is the example):
//
//     Get:    return EntityGetRecord(connection, EntityGetSQL(columns, "vwX", EntityKeyTerm("XID")),
//                                    {EntityKeyValue(id)}, XEntityInit, XEntityFromRS, withNames, kNamesOfX);
//     Set:    return EntitySetFrame(kX, connection, record, record.XID, checksPassed, stamp,
//                                   [&](EntityRowWriter& w) { ...the entity's columns... });
//     Create: return EntityCreateFrame(kX, connection, record, checksPassed, writeColumns);
//
// An entity whose procedures differ (the visit reports its errors; the
// employee security row is read back from its own recordset) builds on the
// lower steps: EntityReadRow, EntitySetRow, EntityCreateRow.

#include "base/ErrTrap.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseRecords.h"
#include "platform/ado/RowFields.h"
#include "platform/vb/Value.h"

#include <QString>

#include <functional>
#include <span>
#include <type_traits>
#include <vector>

namespace mdlGantroEntities {

using mdlWyADOUtils::ADOConnectionInfo;
using mdlWyADOUtils::RecordsetPtr;
using mdlWyBaseRecords::AuditStamp;
using mdlWyBaseRecords::GenericREF;

// Clauses of a statement are separated by CR LF.
inline const QString& CRLF()
{
    static const QString s = QStringLiteral("\r\n");
    return s;
}

// ---- reference routines ------------------------------------------------------

// NumToLong of the field prefix+fieldName (qualified by table) of the current
// row: 0 for Null, non-numeric values and any error (the error is handed to
// ErrReport under "GenericREFSetFromRS" with neither box nor log line).
qint32 GenericREFSetFromRS(const RecordsetPtr& recordset, const QString& fieldName,
                           const QString& prefix = QString(), const QString& table = QString());

// Whether an ID (and name) counts as set: the ID is 1 or more; the name is not
// empty. needBoth: both; else nameSuffices: either; else the ID alone.
bool GenericREFIsSet(const vb::Value& id, const vb::Value& name = vb::Value::missing(), bool needBoth = false,
                     bool nameSuffices = false);

// The key term of a WHERE clause: "Field=n", with n = 0 for an ID that is not
// set (a term that matches no row); the value text alone when fieldName is empty.
QString GenericREFWhereTerm(const vb::Value& id, const QString& fieldName,
                            const vb::Value& table = vb::Value::missing(), const QString& prefix = QString());

// The same term with the key bound instead of written into the statement:
// "Field=?", and the value for its place (0 for an ID that is not set). A
// statement that differs only in its key is then one statement, parsed once
// per connection.
QString EntityKeyTerm(const QString& fieldName);
vb::Value EntityKeyValue(const vb::Value& id);

// Locks one row of table by its key for the rest of the transaction, so two
// writers of it wait for each other: SELECT ... FOR UPDATE on PostgreSQL, the
// key bound; nothing on SQLite, whose write lock already orders them. No row
// for a key that is not set. Raises when the connection is not open.
void EntityRowLock(ADOConnectionInfo& connection, const QString& table, const QString& keyField, qint32 id);

// ---- name look-ups -----------------------------------------------------------
// The row's key and name, Text2 empty; the empty reference for a Null ID (no
// query) or when no row is found.
GenericREF CompanyREFGet(ADOConnectionInfo& connection, const vb::Value& id);
GenericREF SiteREFGet(ADOConnectionInfo& connection, const vb::Value& id);
GenericREF HostREFGet(ADOConnectionInfo& connection, const vb::Value& id);
GenericREF FunctionREFGet(ADOConnectionInfo& connection, const vb::Value& id);

// ---- statements ----------------------------------------------------------------

// "SELECT " columns ", CreatedAt, CreatedBy, UpdatedAt, UpdatedBy" CR LF
// "FROM " source CR LF "WHERE (" keyTerm ");". Without audit columns the list
// stands alone (a source that has none).
QString EntityGetSQL(const QString& columns, const QString& source, const QString& keyTerm,
                     bool auditColumns = true);
// "SELECT *" CR LF "FROM " table CR LF "WHERE (" keyTerm ");": the row a Set writes.
QString EntitySetSQL(const QString& table, const QString& keyTerm);

// ---- stamps ----------------------------------------------------------------------

// The stamp given, or the current operator and now (AuditStampNow) when its
// By is Null.
AuditStamp EntityStampOrNow(const AuditStamp& stamp);

// ---- row readers -------------------------------------------------------------------

// Opens the statement read-only, forward-only, with the provider's errors shown
// in a box; when it has a row, hands the recordset to read; closes it. False
// when the statement could not be opened (the getter has shown its box) or a
// step raised (the error is remembered in trap). No row is no failure.
bool EntityReadRow(ADOConnectionInfo& connection, const QString& statement, ErrTrap& trap,
                   const std::function<void(const RecordsetPtr&)>& read);
// The same with values bound to the statement's "?" places.
bool EntityReadRow(ADOConnectionInfo& connection, const QString& statement, const std::vector<vb::Value>& values,
                   ErrTrap& trap, const std::function<void(const RecordsetPtr&)>& read);

// The row-reader steps of a FromRS: each read under resume-next, a column that
// is missing or unreadable leaving the field as it was.
class EntityRowReader {
public:
    explicit EntityRowReader(const RecordsetPtr& recordset) : rs_(recordset) {}
    // The column's value; Null when it cannot be read.
    vb::Value value(const QString& column);
    qint32 key(const QString& column) { return GenericREFSetFromRS(rs_, column); }
    QString text(const QString& column);   // StrFromVar
    bool flag(const QString& column);      // NumToBool
    qint32 count(const QString& column);   // NumToLong
    // GenericREFMake(ID column, name column[, second column]); a Null name
    // column name gives the ID only.
    GenericREF ref(const QString& idColumn, const QString& nameColumn = QString(),
                   const QString& secondColumn = QString());
    // AuditStampMake(prefix + "At", prefix + "By").
    AuditStamp stamp(const QString& prefix);
    // A required date: the column converted to a date when it holds one, else fallback.
    vb::Date date(const QString& column, vb::Date fallback);
    // The address lines of the columns prefix + Addr1, Addr2, Addr3,
    // PostCode, County, Country.
    mdlWyBaseRecords::AddressLines address(const QString& prefix);

private:
    RecordsetPtr rs_;
    ErrTrap trap_;
};

// ---- row writers ---------------------------------------------------------------------

// Writes the columns of the row being edited or added. After the first
// column that fails, the rest are skipped and the writer counts as failed;
// the frame then cancels the change instead of saving it.
class EntityRowWriter {
public:
    EntityRowWriter(const RecordsetPtr& recordset, ErrTrap& trap) : rs_(recordset), trap_(trap) {}
    EntityRowWriter& set(const QString& column, const vb::Value& value);
    // Key and reference columns: 0 (and Null) written as Null (NumZeroToNull).
    EntityRowWriter& setRef(const QString& column, const vb::Value& id);
    // Texts: the empty text written as Null (VarBlankToNull).
    EntityRowWriter& setText(const QString& column, const QString& text);
    // Flags: -1 or 0 (SQLBoolValue).
    EntityRowWriter& setFlag(const QString& column, bool flag);
    // The address lines as texts, in the order prefix + Addr1, Addr2, Addr3,
    // PostCode, County, Country.
    EntityRowWriter& setAddress(const QString& prefix, const mdlWyBaseRecords::AddressLines& address);
    // prefix + "At" and prefix + "By" (AuditStampToRS, today's date when the
    // stamp has none); a column that fails counts as a failure here too.
    EntityRowWriter& stamp(const AuditStamp& stamp, const QString& prefix);
    bool failed() const { return failed_; }

private:
    RecordsetPtr rs_;
    ErrTrap& trap_;
    bool failed_ = false;
};

using EntityColumnsWriter = std::function<void(EntityRowWriter&)>;

// Leaves no pending change behind after a failure: an edited or added row
// of the recordset is cancelled, not saved. Never raises.
void EntityCancelPending(const RecordsetPtr& recordset);

// The Set frame's write: opens EntitySetSQL(table, EntityKeyTerm(keyColumn))
// with the key bound, updatable (keyset
// on the client, the provider's errors shown, optimistic locking); when it has
// a row, writes the entity's columns, then the Updated stamp, and saves. At
// the first failure the change is cancelled and nothing is written. True when
// the statement opened and nothing failed (with or without a row: the re-read
// then tells); errors are remembered in trap.
bool EntitySetRow(ADOConnectionInfo& connection, const QString& table, const QString& keyColumn, const vb::Value& key,
                  const AuditStamp& updated, ErrTrap& trap, const EntityColumnsWriter& write);

// The Create frame's write: opens the table append-only (the provider's errors
// shown, keyset, up to four attempts), adds a row, writes the entity's
// columns, the Created and Updated stamps, saves, and reads the new key back
// from keyColumn. At the first failure the new row is cancelled. The new key,
// or 0 when the row was not written or no key of 1 or more came back.
// readStored (when given) reads the new row as the insert returned it (the
// table's own columns), so the caller need not read it again.
qint32 EntityCreateRow(ADOConnectionInfo& connection, const QString& table, const QString& keyColumn,
                       const AuditStamp& created, const AuditStamp& updated, ErrTrap& trap,
                       const EntityColumnsWriter& write,
                       const std::function<void(const RecordsetPtr&)>& readStored = {});

// ---- the Get, Set and Create frames ------------------------------------------------

// What the frames need to know of an entity: the table it is written to, its
// key column, its empty record and its Get.
template <class Entity>
struct EntityKind {
    QString table;
    QString keyColumn;
    Entity (*init)();
    Entity (*get)(ADOConnectionInfo&, qint32, bool);
};

// A reference whose name the entity's view does not carry, and its look-up.
template <class Entity>
struct EntityNameLookUp {
    GenericREF Entity::*reference;
    GenericREF (*lookUp)(ADOConnectionInfo&, const vb::Value&);
};

template <class Entity>
using EntityNameLookUps = std::type_identity_t<std::span<const EntityNameLookUp<Entity>>>;

// Replaces each reference, in order, by its look-up on its own ID; each is a
// step of its own. False when one raised (the error is in trap).
template <class Entity>
bool EntityLookUpNames(ADOConnectionInfo& connection, Entity& record, EntityNameLookUps<Entity> names, ErrTrap& trap)
{
    bool ok = true;
    for (const EntityNameLookUp<Entity>& n : names)
        ok = trap.step([&] { record.*(n.reference) = n.lookUp(connection, (record.*(n.reference)).ID); }) && ok;
    return ok;
}

// The frame's Get: the record of the statement's row (the empty record when
// there is none), its names looked up when asked for and it is Valid; Valid
// cleared and Failed set when any step failed, so that a caller tells a read
// that failed from a row that is not there.
template <class Entity>
Entity EntityGetRecord(ADOConnectionInfo& connection, const QString& statement, const std::vector<vb::Value>& values,
                       Entity (*init)(), Entity (*fromRS)(const RecordsetPtr&), bool withNames = false,
                       EntityNameLookUps<Entity> names = {})
{
    Entity record = init();
    ErrTrap trap;
    bool ok = EntityReadRow(connection, statement, values, trap, [&](const RecordsetPtr& rs) { record = fromRS(rs); });
    if (record.Valid && withNames)
        ok = EntityLookUpNames(connection, record, names, trap) && ok;
    if (!ok) {
        record.Valid = false;
        record.Failed = true;
    }
    return record;
}

// The frame's Set once the entity's checks have run (checked): the record's
// Updated becomes the stamp given (or the operator and now), the columns
// are written to the row of key, and the row is read back with the Get.
// The empty record with Failed when a check failed, the row could not be
// written or the re-read found no valid row.
template <class Entity>
Entity EntitySetFrame(const EntityKind<Entity>& kind, ADOConnectionInfo& connection, Entity& record, qint32 key,
                      bool checked, const AuditStamp& stamp, const EntityColumnsWriter& write)
{
    Entity result = kind.init();
    result.Failed = true;
    if (!checked)
        return result;
    record.Updated = EntityStampOrNow(stamp);
    ErrTrap trap;
    if (!EntitySetRow(connection, kind.table, kind.keyColumn, vb::Value(key), record.Updated,
                      trap, write))
        return result;
    result = kind.get(connection, key, false);
    result.Failed = !result.Valid;
    return result;
}

// The frame's Create once the entity's checks have run: the record's Created
// stamp completed (the operator and now when it has no By) and copied to
// Updated, a row added with the columns, and the new row read back.
template <class Entity>
Entity EntityCreateFrame(const EntityKind<Entity>& kind, ADOConnectionInfo& connection, Entity& record, bool checked,
                         const EntityColumnsWriter& write)
{
    Entity result = kind.init();
    result.Failed = true;
    if (!checked)
        return result;
    record.Created = EntityStampOrNow(record.Created);
    record.Updated = record.Created;
    ErrTrap trap;
    const qint32 newKey =
        EntityCreateRow(connection, kind.table, kind.keyColumn, record.Created, record.Updated, trap, write);
    if (newKey <= 0)
        return result;
    result = kind.get(connection, newKey, false);
    result.Failed = !result.Valid;
    return result;
}

// "DELETE FROM " table CR LF "WHERE (" keyTerm ")" for a set ID, through
// WyADOExecuteSQL with the provider's errors shown; False for an ID not set.
bool EntityDeleteRow(ADOConnectionInfo& connection, const QString& table, const QString& keyColumn,
                     const vb::Value& id);

} // namespace mdlGantroEntities
