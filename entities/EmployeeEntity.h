#pragma once
// The employee: a person of the organisation itself, one row of Employees
// read through vwEmployeeEntity. An employee may also be a host, an operator
// (EmpSecurityEntity shares the key) and a visitor of company 1 (the Visitors
// row carrying the EmployeeID); a Set carries the employee's name over to
// that visitor row.

#include "entities/EntityFrame.h"

namespace mdlGantroEntities {

struct EmployeeEntity {
    bool Valid = false;
    qint32 EmployeeID = 0;
    bool Loaded = false;
    QString EmpName;                                  // 1 to 64 characters when written
    GenericREF HomeSite;                              // HomeSiteID, HomeSiteName (Text2 = the name)
    QString Dept;
    QString TeleExt;
    QString EmpMob;
    QString PAName;                                   // the employee's assistant
    QString PATeleExt;
    QString EmpClassLetter;                           // the class column as read; never written
    qint32 EmpClass = 0;                              // 1 full time, 2 part time, 0 none; what is written
    vb::Value ExpectedFinishDate = vb::Value::null(); // a day, or Null
    vb::Value HrsInBldPerDay = vb::Value::null();     // hours a day in the building, or Null
    vb::Value EmpAutoLogout = vb::Value::null();      // hours before the automatic logout, or Null
    AuditStamp Created;
    AuditStamp Updated;
    bool Failed = false;
};

EmployeeEntity EmployeeEntityInit();
EmployeeEntity EmployeeEntityFromRS(const RecordsetPtr& recordset);
// withNames changes nothing: the view carries the home site's name.
EmployeeEntity EmployeeEntityGet(ADOConnectionInfo& connection, qint32 employeeId, bool withNames);
// Writes the employee into its row with the stamp given (the operator and now
// when it has no By; employee.Updated then holds it), then copies the name as
// re-read to the employee's visitor row (VisitorSetFromEmployee, whose outcome
// does not change this result). employee.EmpName is left trimmed even when
// the write is refused: a name of 1 to 64 characters, a home site and hours
// that are not negative are needed.
EmployeeEntity EmployeeEntitySet(ADOConnectionInfo& connection, EmployeeEntity& employee, const AuditStamp& stamp);
// A new Employees row, with the same checks as the Set except the key. The
// caller's Created stamp is completed and Updated set to it. Visitors are not
// touched.
EmployeeEntity EmployeeEntityCreate(ADOConnectionInfo& connection, EmployeeEntity& employee);

// "F" for 1 (full time), "P" for 2 (part time), the empty text otherwise.
QString EmpClassCode(qint32 empClass);
// 1 for "F", 2 for "P" (without regard to case, blanks around ignored), 0
// for anything else.
qint32 EmpClassFromCode(const vb::Value& code);

} // namespace mdlGantroEntities
