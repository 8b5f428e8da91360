#pragma once
// The visitor: a person who can be signed in at the desk, one row of Visitors
// read through vwVisitorEntity. Every visitor belongs to a company; the
// organisation's own employees are visitors of company 1 whose row carries
// their EmployeeID (at most one visitor row per employee: the data file
// refuses a second).
//
// A visitor counts as barred when the IsBarred column is true or BarredAt
// holds a date. Writing a barred visitor without a barred date stamps the
// current operator and time; lifting a bar takes IsBarred False and an empty
// Barred stamp.

#include "entities/EmployeeEntity.h"
#include "entities/EntityFrame.h"

namespace mdlGantroEntities {

using mdlWyBaseRecords::AddressLines;
using mdlWyBaseRecords::ContactLines;

struct VisitorEntity {
    bool Valid = false;
    qint32 VisitorID = 0;
    bool Loaded = false;
    QString VisitorName;      // not empty when written
    GenericREF Company;       // CompanyID, CompanyName (Text2 = the name)
    qint32 EmployeeID = 0;    // the employee this visitor is; 0 = none
    bool IsEmployee = false;  // EmployeeID > 0 when read; never written
    AddressLines Address;     // VisAddr1..3, VisPostCode, VisCounty, VisCountry
    ContactLines Contact;     // VisTel, VisFax, VisMob, VisEmail; WWW has no column
    QString SpecialNeeds;
    bool IsBarred = false;
    AuditStamp Barred;        // BarredBy, BarredAt: who barred the visitor and when
    AuditStamp Created;
    AuditStamp Updated;
    bool Failed = false;
};

VisitorEntity VisitorEntityInit();
VisitorEntity VisitorEntityFromRS(const RecordsetPtr& recordset);
// withNames changes nothing: the view carries the company's name.
VisitorEntity VisitorEntityGet(ADOConnectionInfo& connection, qint32 visitorId, bool withNames);
// Writes the visitor into its row with the stamp given (the operator and now
// when it has no By; visitor.Updated then holds it). visitor.VisitorName is
// left trimmed even when the write is refused: a name, a company, and for an
// employee visitor the employee's key are needed.
VisitorEntity VisitorEntitySet(ADOConnectionInfo& connection, VisitorEntity& visitor, const AuditStamp& stamp);
// A new Visitors row, with the same checks as the Set except the key. The
// caller's Created stamp is completed and Updated set to it.
VisitorEntity VisitorEntityCreate(ADOConnectionInfo& connection, VisitorEntity& visitor);
// Copies employee.EmpName to the visitor row carrying employee.EmployeeID
// when it differs letter for letter (a change of case is a change); the row's
// stamps are left as they are. True when there was nothing to do (employee
// not Valid, no visitor row, the same name) or the name was written; False
// when the rows could not be opened or a step failed, each failure reported
// with a box and a log line under "VisitorSetFromEmployee".
bool VisitorSetFromEmployee(ADOConnectionInfo& connection, const EmployeeEntity& employee);
// Takes the visitor row's write lock until the transaction ends, so that two
// sign-ins of one visitor (at two desks, or a desk and the scanning station)
// follow one another and the later one sees the earlier one's visit. Taken
// before the badge rows (BadgeEntityLockRow) by every procedure that takes
// both. SQLite locks the whole file for a writer: nothing to do there. A
// visitor number of 0 or less locks nothing. Throws on a failure.
void VisitorEntityLockRow(ADOConnectionInfo& connection, qint32 visitorId);

} // namespace mdlGantroEntities
