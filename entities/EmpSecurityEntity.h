#pragma once
// The operator's rights: one row of EmployeeSecurity per employee who may use
// the system, read from the table itself. The row's key is the employee's own
// EmployeeID, given by the caller. NTLogin holds the account name the
// operator logs in to the machine with; there is no password. Several rows
// may have no login (Null); a login is unique without regard to case.
//
// Valid has only the frame's meaning here (a row was read without error);
// the shell and the employee editor give it their own further meaning.

#include "entities/EntityFrame.h"

#include <QList>

namespace mdlGantroEntities {

struct EmpSecurityEntity {
    bool Valid = false;
    qint32 EmployeeID = 0;
    bool Loaded = false;        // a row was read
    QString NTLogin;            // at most 32 characters when written; may be empty
    bool CanChangeSite = false; // may choose any site, not only the home site
    qint16 SecLevel = 0;        // 1 to 99; 90 administrator, 75 standard, 50 restricted
    AuditStamp Created;
    AuditStamp Updated;
    bool Failed = false;
};

EmpSecurityEntity EmpSecurityEntityInit();
EmpSecurityEntity EmpSecurityEntityFromRS(const RecordsetPtr& recordset);
// withNames changes nothing.
EmpSecurityEntity EmpSecurityEntityGet(ADOConnectionInfo& connection, qint32 employeeId, bool withNames);
// The row whose login equals ntLogin without regard to case (the login as
// given, not trimmed); the empty record when none has it, and without a query
// when the login is blank.
EmpSecurityEntity EmpSecurityEntityGetByLogin(ADOConnectionInfo& connection, const vb::Value& ntLogin);
// Every row in EmployeeID order. The list is never empty: a table without rows
// gives one empty record (Loaded False), so count the Loaded elements. A
// failure keeps the rows read so far and marks the first element Failed; it is
// written to the error log (when logging is on) under
// "EmpSecurityEntityGetAll", without a box.
QList<EmpSecurityEntity> EmpSecurityEntityGetAll(ADOConnectionInfo& connection);
// Writes the rights into the employee's row with the stamp given (the operator
// and now when it has no By; security.Updated then holds it) and returns the
// row as stored by that write. security.NTLogin is left trimmed even when the
// write is refused: an employee key and a login of at most 32 characters are
// needed. No row for the key, a login another row has, or any failure: Failed,
// nothing written.
EmpSecurityEntity EmpSecurityEntitySet(ADOConnectionInfo& connection, EmpSecurityEntity& security,
                                       const AuditStamp& stamp);
// A new row for security.EmployeeID, returned as stored. The caller's Created
// stamp is completed and Updated set to it. A second row for the same employee
// or a login another row has is refused: Failed, no row.
EmpSecurityEntity EmpSecurityEntityCreate(ADOConnectionInfo& connection, EmpSecurityEntity& security);

} // namespace mdlGantroEntities
