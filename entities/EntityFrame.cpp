/*
 * Reads, writes, adds and deletes single table rows by key, leaving each entity to supply its
 * columns as a callback. A read opens the statement, hands the recordset to the callback when
 * there is a row, and closes it again. A write opens an updatable recordset, lets the callback
 * fill columns through an EntityRowWriter, adds the audit stamps and only then saves. Frame and
 * writer share one ErrTrap, and the writer also keeps a failed flag, since a column error it has
 * trapped does not stop the callback. Both are checked before the save, and a failure cancels the
 * pending change before the recordset is closed. IDs below 1 count as not set throughout.
 */
#include "entities/EntityFrame.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/ado/Connection.h"
#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

namespace mdlGantroEntities {

using namespace mdlWyADOUtils;
using mdlWyBaseNumberUtils::NumToBool;
using mdlWyBaseNumberUtils::NumToLong;
using mdlWyBaseStringUtils::StrFromVar;

namespace {

// NumToLong that cannot raise: a value beyond a Long is no key either.
qint32 safeLong(const vb::Value& v)
{
    try {
        return NumToLong(v);
    } catch (...) {
        // The callers treat 0 as not set, so a value that overflows takes the same path as a Null
        // ID.
        return 0;
    }
}

// The field interface handed to AuditStampToRS, which passes over a failing
// column without telling: here the failure is noted so the frame can cancel.
class NotingRowFields : public ado::RowFields {
public:
    NotingRowFields(ado::RowFields& inner, ErrTrap& trap) : inner_(inner), trap_(trap) {}
    bool hasField(const QString& name) const override { return inner_.hasField(name); }
    vb::Value fieldValue(const QString& name) const override { return inner_.fieldValue(name); }
    void setFieldValue(const QString& name, const vb::Value& value) override
    {
        // The flag records what the caller of this interface may swallow; the rethrow keeps the
        // error visible to that caller as if the inner recordset had raised it.
        try {
            inner_.setFieldValue(name, value);
        } catch (...) {
            failed = true;
            // A bare throw raises again the exception now being handled, which lets the trap catch
            // and keep it. It works only inside a catch block; elsewhere it would end the program.
            trap_.step([] { throw; }); // remember the error being handled
            throw;
        }
    }
    bool failed = false;

private:
    // Both members are references, so this wrapper must not outlive the recordset or the trap;
    // EntityRowWriter::stamp keeps it as a local for one call.
    ado::RowFields& inner_;
    ErrTrap& trap_;
};

// Shared by the four look-ups below, which differ only in source, key column and name column. The
// third column name is left empty, so no second text is asked for.
GenericREF lookUp(ADOConnectionInfo& connection, const vb::Value& id, const char* source, const char* keyColumn,
                  const char* nameColumn)
{
    // Only Null ends here without a query; an ID of 0 still goes on to the look-up.
    if (id.isNull())
        return mdlWyBaseRecords::GenericREFInit();
    const GenericREF columns = mdlWyBaseRecords::GenericREFMake(vb::Value(QLatin1String(keyColumn)),
                                                                vb::Value(QLatin1String(nameColumn)),
                                                                vb::Value(QString()));
    return WyADOLookupEntryGet(connection, id, QLatin1String(source), columns, true);
}

} // namespace

// ---- reference routines ------------------------------------------------------

qint32 GenericREFSetFromRS(const RecordsetPtr& recordset, const QString& fieldName, const QString& prefix,
                           const QString& table)
{
    // The missing recordset is raised inside the try on purpose: it then takes the same route as a
    // missing column or a failed conversion, reported once and answered with 0.
    try {
        if (!recordset)
            throw ErrTrap::platformError(91); // Object variable not set
        return NumToLong(recordset->value(mdlWyBaseSQLUtils::SQLQualify(fieldName, vb::Value(table), prefix)));
    } catch (...) {
        mdlWyBaseErrorReport::ErrReport(ErrTrap::currentError(), QStringLiteral("GenericREFSetFromRS"),
                                        vb::Value::missing(), vb::Value(true), true);
        return 0;
    }
}

// needBoth is tested first and wins over nameSuffices. With ID 0 and name "Smith" the result is
// False under needBoth, True under nameSuffices alone, and False with neither; with ID 5 and no
// name these give False, True and True.
bool GenericREFIsSet(const vb::Value& id, const vb::Value& name, bool needBoth, bool nameSuffices)
{
    const bool idSet = safeLong(id) >= 1;
    bool nameSet = false;
    // A name that cannot be turned into text counts as not set, so the test itself does not raise.
    try {
        nameSet = !StrFromVar(name).isEmpty();
    } catch (...) {
        nameSet = false;
    }
    if (needBoth)
        return idSet && nameSet;
    if (nameSuffices)
        return idSet || nameSet;
    return idSet;
}

QString GenericREFWhereTerm(const vb::Value& id, const QString& fieldName, const vb::Value& table,
                            const QString& prefix)
{
    // The text is rebuilt from the converted number, so only digits reach the statement whatever
    // the ID held: 7 gives "7", while -3 or Null gives "0".
    const qint32 n = safeLong(id);
    const QString valueText = n >= 1 ? QString::number(n) : QStringLiteral("0");
    if (fieldName.isEmpty())
        return valueText;
    return mdlWyBaseSQLUtils::SQLNumber(vb::Value(valueText), vb::Value(mdlWyBaseSQLUtils::SQLQualify(fieldName, table, prefix)));
}

void EntityRowLock(ADOConnectionInfo& connection, const QString& table, const QString& keyField, qint32 id)
{
    // This test comes before the connection check, so a key that is not set returns quietly even
    // on a closed connection.
    if (id <= 0)
        return;
    // Checked before the connection object is used below; the error raised has the number and
    // wording ADO uses for a closed object.
    if (!WyADOConnectionIsOpen(connection))
        throw vb::RuntimeError(ado::adErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."),
                               QStringLiteral("ADODB.Connection"));
    if (connection.Connection->engine() != ado::Engine::PostgreSQL)
        return;
    // Only the key is bound. Table and column names go into the text as they are, so callers must
    // pass fixed names and not user input.
    connection.Connection->execute(QStringLiteral("SELECT ") + keyField + QStringLiteral(" FROM ") + table
                                       + QStringLiteral(" WHERE ") + keyField + QStringLiteral(" = ? FOR UPDATE"),
                                   {vb::Value(id)});
    // The statement went straight to the connection object, so its use is noted here.
    connection.LastUsed = ui::Now();
}

QString EntityKeyTerm(const QString& fieldName)
{
    return fieldName + QStringLiteral("=?");
}

// An ID of 12 binds 12; Null, -4 or a number too large for a Long binds 0.
vb::Value EntityKeyValue(const vb::Value& id)
{
    const qint32 n = safeLong(id);
    return vb::Value(n >= 1 ? n : qint32(0));
}

// ---- name look-ups -----------------------------------------------------------

GenericREF CompanyREFGet(ADOConnectionInfo& connection, const vb::Value& id)
{
    return lookUp(connection, id, "Companies", "CompanyID", "CompanyName");
}

GenericREF SiteREFGet(ADOConnectionInfo& connection, const vb::Value& id)
{
    return lookUp(connection, id, "Sites", "SiteID", "SiteName");
}

GenericREF HostREFGet(ADOConnectionInfo& connection, const vb::Value& id)
{
    return lookUp(connection, id, "vwHosts", "HostID", "HostName");
}

GenericREF FunctionREFGet(ADOConnectionInfo& connection, const vb::Value& id)
{
    return lookUp(connection, id, "Functions", "FuncID", "FunctionName");
}

// ---- statements ----------------------------------------------------------------

QString EntityGetSQL(const QString& columns, const QString& source, const QString& keyTerm, bool auditColumns)
{
    // With auditColumns left on, the source must have all four audit columns, or the statement
    // cannot be opened.
    QString sql = QStringLiteral("SELECT ") + columns;
    if (auditColumns)
        sql += QStringLiteral(", CreatedAt, CreatedBy, UpdatedAt, UpdatedBy");
    return sql + CRLF() + QStringLiteral("FROM ") + source + CRLF() + QStringLiteral("WHERE (") + keyTerm
        + QStringLiteral(");");
}

QString EntitySetSQL(const QString& table, const QString& keyTerm)
{
    // All columns are selected because the callback decides which of them it writes; the recordset
    // must hold each one it names.
    return QStringLiteral("SELECT *") + CRLF() + QStringLiteral("FROM ") + table + CRLF() + QStringLiteral("WHERE (")
        + keyTerm + QStringLiteral(");");
}

AuditStamp EntityStampOrNow(const AuditStamp& stamp)
{
    // By alone decides. A stamp with a date but a Null By is replaced whole, so its date is lost
    // too.
    return stamp.By.isNull() ? mdlGantroCommon::AuditStampNow() : stamp;
}

// ---- row readers -------------------------------------------------------------------

bool EntityReadRow(ADOConnectionInfo& connection, const QString& statement, ErrTrap& trap,
                   const std::function<void(const RecordsetPtr&)>& read)
{
    return EntityReadRow(connection, statement, {}, trap, read);
}

bool EntityReadRow(ADOConnectionInfo& connection, const QString& statement, const std::vector<vb::Value>& values,
                   ErrTrap& trap, const std::function<void(const RecordsetPtr&)>& read)
{
    // Declared outside the step so that it can be closed below whichever step fails.
    RecordsetPtr rs;
    bool ok = trap.step(
        [&] { rs = WyADORecordsetGetReadOnly(connection, statement, values, WyADOCursorServerForwardOnly, true); });
    // The getter can come back without raising and still leave no open recordset; that is a
    // failure, unlike an open recordset without rows, which skips read and leaves the result True.
    if (ok && !WyADORecordsetIsOpen(rs, false))
        ok = false;
    if (ok && WyADORecordsetIsOpen(rs, true))
        ok = trap.step([&] { read(rs); });
    WyADOObjectClose(rs);
    return ok;
}

vb::Value EntityRowReader::value(const QString& column)
{
    // A column the statement does not read (a row as an insert returned it
    // lacks what the view joins in) is Null without raising first.
    if (rs_ && rs_->isOpen()) {
        // Asking for the index first keeps an expected absence out of the trap; only a real read
        // error is caught there.
        const int index = rs_->fieldIndex(column);
        if (index < 0)
            return vb::Value::null();
        return trap_.value([&] { return rs_->value(index); }, vb::Value::null());
    }
    return trap_.value([&] { return rs_->value(column); }, vb::Value::null());
}

QString EntityRowReader::text(const QString& column)
{
    // Unlike value, this does not look for the column first: a missing one raises inside the trap
    // and gives the empty text. flag and count work the same way with False and 0.
    return trap_.value([&] { return StrFromVar(rs_->value(column)); }, QString());
}

bool EntityRowReader::flag(const QString& column)
{
    return trap_.value([&] { return NumToBool(rs_->value(column)); }, false);
}

qint32 EntityRowReader::count(const QString& column)
{
    return trap_.value([&] { return NumToLong(rs_->value(column)); }, qint32(0));
}

GenericREF EntityRowReader::ref(const QString& idColumn, const QString& nameColumn, const QString& secondColumn)
{
    const vb::Value id = value(idColumn);
    const vb::Value name = nameColumn.isEmpty() ? vb::Value::null() : value(nameColumn);
    if (secondColumn.isEmpty())
        return mdlWyBaseRecords::GenericREFMake(id, name);
    return mdlWyBaseRecords::GenericREFMake(id, name, value(secondColumn));
}

AuditStamp EntityRowReader::stamp(const QString& prefix)
{
    return mdlWyBaseRecords::AuditStampMake(value(prefix + QStringLiteral("At")), value(prefix + QStringLiteral("By")));
}

vb::Date EntityRowReader::date(const QString& column, vb::Date fallback)
{
    // A date is returned as it is and a text only if IsDate accepts it. Other types, such as the
    // number 45000 or Null, are not converted and give the fallback.
    const vb::Value v = value(column);
    if (v.isDate())
        return v.dateValue();
    if (v.isString())
        return trap_.value([&] { return vb::IsDate(v) ? vb::CDate(v) : fallback; }, fallback);
    return fallback;
}

mdlWyBaseRecords::AddressLines EntityRowReader::address(const QString& prefix)
{
    // Each line is read as its own step, so an unreadable PostCode stays empty while County and
    // Country are still read.
    mdlWyBaseRecords::AddressLines a = mdlWyBaseRecords::AddressLinesInit();
    a.Addr1 = text(prefix + QStringLiteral("Addr1"));
    a.Addr2 = text(prefix + QStringLiteral("Addr2"));
    a.Addr3 = text(prefix + QStringLiteral("Addr3"));
    a.PostCode = text(prefix + QStringLiteral("PostCode"));
    a.County = text(prefix + QStringLiteral("County"));
    a.Country = text(prefix + QStringLiteral("Country"));
    return a;
}

// ---- row writers ---------------------------------------------------------------------

EntityRowWriter& EntityRowWriter::set(const QString& column, const vb::Value& value)
{
    // The flag is tested first, so once a column has failed the recordset is not touched again and
    // a chain of calls runs through without effect.
    if (!failed_ && !trap_.step([&] { rs_->setValue(column, value); }))
        failed_ = true;
    return *this;
}

EntityRowWriter& EntityRowWriter::setRef(const QString& column, const vb::Value& id)
{
    if (failed_)
        return *this;
    vb::Value v;
    // The conversion is a step of its own: an ID that cannot be converted fails the writer instead
    // of being stored as Null.
    if (!trap_.step([&] { v = mdlWyBaseNumberUtils::NumZeroToNull(id); })) {
        failed_ = true;
        return *this;
    }
    return set(column, v);
}

EntityRowWriter& EntityRowWriter::setText(const QString& column, const QString& text)
{
    return set(column, mdlWyBaseStringUtils::VarBlankToNull(vb::Value(text)));
}

EntityRowWriter& EntityRowWriter::setFlag(const QString& column, bool flag)
{
    return set(column, vb::Value(qint32(mdlWyBaseSQLUtils::SQLBoolValue(vb::Value(flag)))));
}

EntityRowWriter& EntityRowWriter::setAddress(const QString& prefix, const mdlWyBaseRecords::AddressLines& address)
{
    // Because the calls are chained on one writer, a failure at Addr3 means PostCode, County and
    // Country are not written.
    return setText(prefix + QStringLiteral("Addr1"), address.Addr1)
        .setText(prefix + QStringLiteral("Addr2"), address.Addr2)
        .setText(prefix + QStringLiteral("Addr3"), address.Addr3)
        .setText(prefix + QStringLiteral("PostCode"), address.PostCode)
        .setText(prefix + QStringLiteral("County"), address.County)
        .setText(prefix + QStringLiteral("Country"), address.Country);
}

EntityRowWriter& EntityRowWriter::stamp(const AuditStamp& stamp, const QString& prefix)
{
    if (failed_)
        return *this;
    NotingRowFields fields(*rs_, trap_);
    // Two tests are needed: the step catches an error that leaves AuditStampToRS, and
    // fields.failed tells of a column error that it passed over.
    if (!trap_.step([&] { mdlWyBaseRecords::AuditStampToRS(&fields, stamp, prefix, true); }) || fields.failed)
        failed_ = true;
    return *this;
}

void EntityCancelPending(const RecordsetPtr& rs)
{
    // This runs while a failure is already being dealt with, so an error from the cancel is
    // dropped and the caller can still close the recordset.
    try {
        if (rs && rs->isOpen() && rs->editMode() != ado::adEditNone)
            rs->cancelUpdate();
    } catch (...) {
    }
}

bool EntitySetRow(ADOConnectionInfo& connection, const QString& table, const QString& keyColumn, const vb::Value& key,
                  const AuditStamp& updated, ErrTrap& trap, const EntityColumnsWriter& write)
{
    RecordsetPtr rs;
    bool ok = trap.step([&] {
        rs = WyADORecordsetGetUpdatable(connection, EntitySetSQL(table, EntityKeyTerm(keyColumn)), {EntityKeyValue(key)},
                                        WyADOCursorClientKeyset, true, ado::adLockOptimistic);
    });
    if (ok && !WyADORecordsetIsOpen(rs, false))
        ok = false;
    // Without a row this block is skipped and ok stays True, so success here does not prove that a
    // row was changed.
    if (ok && WyADORecordsetIsOpen(rs, true)) {
        EntityRowWriter writer(rs, trap);
        ok = trap.step([&] { write(writer); });
        if (ok)
            writer.stamp(updated, QStringLiteral("Updated"));
        // A True step only says that write did not raise; column errors are trapped inside the
        // writer, so failed() must be asked as well. The short circuit keeps update from running
        // after either kind of failure.
        ok = ok && !writer.failed() && trap.step([&] { rs->update(); });
        if (!ok)
            EntityCancelPending(rs);
    }
    WyADOObjectClose(rs);
    return ok;
}

qint32 EntityCreateRow(ADOConnectionInfo& connection, const QString& table, const QString& keyColumn,
                       const AuditStamp& created, const AuditStamp& updated, ErrTrap& trap,
                       const EntityColumnsWriter& write, const std::function<void(const RecordsetPtr&)>& readStored)
{
    RecordsetPtr rs;
    qint32 newKey = 0;
    bool ok = trap.step([&] { rs = WyADORecordsetGetAppendOnly(connection, table, true, true, 3); });
    if (ok && WyADORecordsetIsOpen(rs, false)) {
        EntityRowWriter writer(rs, trap);
        // The new row must exist before write can set its columns; if addNew fails, write is not
        // called.
        ok = trap.step([&] { rs->addNew(); }) && trap.step([&] { write(writer); });
        if (ok)
            writer.stamp(created, QStringLiteral("Created")).stamp(updated, QStringLiteral("Updated"));
        ok = ok && !writer.failed() && trap.step([&] { rs->update(); });
        if (ok) {
            // The key is read after update from the same recordset, still standing on the new row.
            newKey = GenericREFSetFromRS(rs, keyColumn);
            // The row is already saved at this point. If readStored raises, the result becomes 0
            // although the row exists, so 0 does not prove that nothing was added.
            if (readStored && GenericREFIsSet(vb::Value(newKey)) && !trap.step([&] { readStored(rs); }))
                newKey = 0;
        } else
            EntityCancelPending(rs);
    }
    WyADOObjectClose(rs);
    return GenericREFIsSet(vb::Value(newKey)) ? newKey : 0;
}

bool EntityDeleteRow(ADOConnectionInfo& connection, const QString& table, const QString& keyColumn, const vb::Value& id)
{
    // With no key set, no DELETE is sent at all.
    if (!GenericREFIsSet(id))
        return false;
    const QString sql = QStringLiteral("DELETE FROM ") + table + CRLF() + QStringLiteral("WHERE (")
        + EntityKeyTerm(keyColumn) + QStringLiteral(")");
    return WyADOExecuteSQL(connection, sql, {EntityKeyValue(id)}, true);
}

} // namespace mdlGantroEntities
