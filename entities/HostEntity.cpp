/*
 * Reads and creates host records, and finds the employee number behind a host or a visitor. A read
 * selects one row of vwHostEntity by HostID and hands EntityGetRecord the functions that make the
 * empty record and fill it from the row. Creation supplies a single column, EmployeeID, and passes
 * the same getter to the shared create frame. The two employee look-ups bypass the view and share
 * one helper that queries the base table.
 */
#include "entities/HostEntity.h"

namespace mdlGantroEntities {

using namespace mdlWyADOUtils;

namespace {

// "SELECT <key>, EmployeeID" from table for one key; the EmployeeID of its
// row. The key is not tested first: 0 or less queries key 0 and finds nothing.
qint32 employeeOf(ADOConnectionInfo& connection, const QString& table, const QString& keyColumn, qint32 id,
                  const QString& location)
{
    ErrTrap trap;
    // A failing step is reported at once under the caller's location but does not leave the
    // function, so the close below is still reached.
    auto step = [&](auto&& f) {
        if (!trap.step(f))
            trap.report(location);
    };
    const QString sql = QStringLiteral("SELECT ") + keyColumn + QStringLiteral(", EmployeeID") + CRLF()
        + QStringLiteral("FROM ") + table + CRLF() + QStringLiteral("WHERE (")
        + GenericREFWhereTerm(vb::Value(id), keyColumn) + QStringLiteral(")");
    qint32 result = 0;
    RecordsetPtr rs;
    step([&] { rs = WyADORecordsetGetReadOnly(connection, sql, WyADOCursorServerForwardOnly, true); });
    if (WyADORecordsetIsOpen(rs, true))
        step([&] { result = GenericREFSetFromRS(rs, QStringLiteral("EmployeeID")); });
    step([&] { WyADOObjectClose(rs); });
    // An error trapped while closing also gives 0, even though the EmployeeID had already been
    // read.
    return trap.failed() ? 0 : result;
}

} // namespace

HostEntity HostEntityInit()
{
    return HostEntity{};
}

HostEntity HostEntityFromRS(const RecordsetPtr& recordset)
{
    HostEntity h = HostEntityInit();
    if (!WyADORecordsetIsOpen(recordset, false))
        return h;
    // Set only past the open check, so a recordset that is not open gives a record with Valid and
    // Loaded both False.
    h.Valid = true;
    h.Loaded = true;
    EntityRowReader r(recordset);
    h.HostID = r.key(QStringLiteral("HostID"));
    h.HostName = r.text(QStringLiteral("HostName"));
    h.Employee = r.ref(QStringLiteral("EmployeeID"), QStringLiteral("EmpName"));
    h.HomeSite = r.ref(QStringLiteral("HomeSiteID"), QStringLiteral("SiteName"));
    h.Dept = r.text(QStringLiteral("Dept"));
    h.TeleExt = r.text(QStringLiteral("TeleExt"));
    h.Created = r.stamp(QStringLiteral("Created"));
    h.Updated = r.stamp(QStringLiteral("Updated"));
    return h;
}

HostEntity HostEntityGet(ADOConnectionInfo& connection, qint32 hostId, bool /*withNames*/)
{
    const QString sql = EntityGetSQL(
        QStringLiteral("HostID, HostName, EmployeeID, EmpName, HomeSiteID, SiteName, Dept, TeleExt"),
        QStringLiteral("vwHostEntity"), EntityKeyTerm(QStringLiteral("HostID")));
    return EntityGetRecord(connection, sql, {EntityKeyValue(vb::Value(hostId))}, HostEntityInit, HostEntityFromRS);
}

HostEntity HostEntityCreate(ADOConnectionInfo& connection, HostEntity& host)
{
    const EntityKind<HostEntity> kind{QStringLiteral("Hosts"), QStringLiteral("HostID"), HostEntityInit, HostEntityGet};
    // HostEntityInit leaves Valid False, so a caller building a new host must set it as well as
    // Employee.ID, or the condition passed here is False.
    return EntityCreateFrame(kind, connection, host, host.Valid && GenericREFIsSet(host.Employee.ID),
                             [&](EntityRowWriter& w) { w.setRef(QStringLiteral("EmployeeID"), host.Employee.ID); });
}

qint32 EmployeeIDfromHostID(ADOConnectionInfo& connection, qint32 hostId)
{
    return employeeOf(connection, QStringLiteral("Hosts"), QStringLiteral("HostID"), hostId,
                      QStringLiteral("EmployeeIDfromHostID"));
}

// For visitor 12 this reads EmployeeID from the Visitors row with VisitorID 12; the Hosts table
// plays no part.
qint32 EmployeeIDfromVisitorID(ADOConnectionInfo& connection, qint32 visitorId)
{
    return employeeOf(connection, QStringLiteral("Visitors"), QStringLiteral("VisitorID"), visitorId,
                      QStringLiteral("EmployeeIDfromVisitorID"));
}

} // namespace mdlGantroEntities
