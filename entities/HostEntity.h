#pragma once
// The host: an employee whom visitors come to see. A Hosts row only gives the
// employee a host number; the name, home site, department and extension are
// the employee's, read through vwHostEntity. An employee is at most one host
// (the data file holds a unique index on Hosts.EmployeeID). Hosts are created
// and read, never changed or removed here.

#include "entities/EntityFrame.h"

namespace mdlGantroEntities {

struct HostEntity {
    bool Valid = false;
    qint32 HostID = 0;
    bool Loaded = false;
    QString HostName;   // the host's display name (the view's)
    GenericREF Employee; // EmployeeID, EmpName
    GenericREF HomeSite; // the employee's HomeSiteID, SiteName
    QString Dept;
    QString TeleExt;
    AuditStamp Created;
    AuditStamp Updated;
    bool Failed = false;
};

HostEntity HostEntityInit();
HostEntity HostEntityFromRS(const RecordsetPtr& recordset);
// withNames changes nothing: the view carries every name.
HostEntity HostEntityGet(ADOConnectionInfo& connection, qint32 hostId, bool withNames);
// A Hosts row for host.Employee.ID, returned with the employee's details.
// The caller's Created stamp is completed and Updated set to it. A second
// host for the same employee is refused by the data file: Failed, no row.
HostEntity HostEntityCreate(ADOConnectionInfo& connection, HostEntity& host);
// The employee behind a host, or behind a visitor who is an employee of the
// organisation; 0 when there is none or the look-up failed (a trapped
// run-time error is reported under the procedure's name).
qint32 EmployeeIDfromHostID(ADOConnectionInfo& connection, qint32 hostId);
qint32 EmployeeIDfromVisitorID(ADOConnectionInfo& connection, qint32 visitorId);

} // namespace mdlGantroEntities
