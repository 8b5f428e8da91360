#pragma once
// The open visit: one row of Visits, read through vwVisitsEntity, from the
// visitor's signing in to the booking-out that moves it into history. The
// row holds no visitor, company or visit type of its own: they come from the
// badge through the view and are never written back.

#include "entities/BadgeEntity.h"
#include "entities/EntityFrame.h"
#include "entities/HistoricEntity.h"

namespace mdlGantroEntities {

struct VisitEntity {
    bool Valid = false;
    qint32 VisitID = 0;
    bool Loaded = false;
    qint32 BadgeID = 0;                       // the badge worn; 0 = none
    GenericREF Visitor;                       // the badge's VisitorID, VisitorName
    GenericREF Company;                       // the visitor's CompanyID; name only by look-up
    vb::Value VehicleReg = vb::Value::null();
    vb::Value DateIn = vb::Value::null();
    vb::Value TimeIn = vb::Value::null();
    vb::Value AlertAt = vb::Value::null();    // overstaying from then on; Null for no alert
    vb::Value LogoutAt = vb::Value::null();   // booked out automatically then; Null for never
    GenericREF Host;                          // HostID; name only by look-up
    GenericREF Function;                      // FuncID; name only by look-up
    GenericREF VisitType;                     // the badge's VTID, VTIndicator (Name), VTName (Text2)
    GenericREF VisitSite;                     // VisitSiteID; name only by look-up
    AuditStamp Created;
    AuditStamp Updated;
    bool Failed = false;
};

// How a visit is booked out.
enum : qint32 {
    BookoutModeNone = 0,
    BookoutModeNormal = 1,     // "N": the main window's book-out
    BookoutModeAdmin = 2,      // "A": the main window's administrative book-out
    BookoutModeScanned = 3,    // "S": the scanning station
    BookoutModeAutoLogout = 4, // "L": the automatic logout
};

struct BookoutInfo {
    bool AdminBookOut = false; // stored in the history row as it is
    qint32 BookoutMode = BookoutModeNone; // 1 to 4; a booking-out with 0 is refused
};

VisitEntity VisitEntityInit();
VisitEntity VisitEntityFromRS(const RecordsetPtr& recordset);
// With names: Company, VisitSite, Host and Function looked up by their IDs
// (an ID without a row becomes the empty reference). No such visit: Valid
// False; a read that failed: Valid False and Failed True.
VisitEntity VisitEntityGet(ADOConnectionInfo& connection, qint32 visitId, bool withNames);
// An open visit of the visitor (of the visit's badge), or the empty visit.
// When the visitor has several, the first row the database returns decides.
VisitEntity VisitEntityGetByVisitorID(ADOConnectionInfo& connection, qint32 visitorId, bool withNames);
// An open visit of the visitor other than the visit exceptVisitId (0: any),
// without names, or the empty visit. The check a sign-in repeats inside its
// transaction, after VisitorEntityLockRow: the values are bound and no box
// is shown (the error goes to the log under
// "VisitEntityGetOtherOpenByVisitor"); a failed read gives Valid False and
// Failed True, never "none".
VisitEntity VisitEntityGetOtherOpenByVisitor(ADOConnectionInfo& connection, qint32 visitorId, qint32 exceptVisitId);
// A visit needs to be Valid, with a badge, a site, DateIn and TimeIn. The
// caller's Created stamp is completed (the operator and now when it has no
// By) and Updated set to it. The new visit is read back through the view.
VisitEntity VisitEntityCreate(ADOConnectionInfo& connection, VisitEntity& visit);
// The same insert for the visit's badge as read (its BadgeID): the new visit
// is the row the insert returned, with the visitor, company and visit type
// the view would take from that badge, so nothing is read again.
VisitEntity VisitEntityCreateForBadge(ADOConnectionInfo& connection, VisitEntity& visit, const BadgeEntity& badge);
// Writes a visit's alert time and logout time (a null pointer leaves that
// column alone) by one keyed statement: the row keeps its other columns and
// its Updated stamp. The rows written (0: the visit is gone, booked out
// elsewhere), or -1 when the statement failed (logged without a box under
// "VisitEntitySetTimes").
long VisitEntitySetTimes(ADOConnectionInfo& connection, qint32 visitId, const vb::Value* alertAt,
                         const vb::Value* logoutAt);
// Writes the visit into its row with the stamp given (the operator and now
// when it has no By; visit.Updated then holds it). Failed when the row cannot
// be opened or is gone (booked out at another desk).
VisitEntity VisitEntitySet(ADOConnectionInfo& connection, VisitEntity& visit, const AuditStamp& stamp);
// False for a visit number of 0 or less (nothing runs) and when the statement
// fails; a visit already gone counts as deleted. The number of rows the
// statement removed is left in connection.RecordsAffected.
bool VisitEntityDelete(ADOConnectionInfo& connection, qint32 visitId);

// Books the open visit out into history in one transaction: the history row
// is written, the visit deleted, and the badge expired when it is marked to
// be or its ExpiresAt has come. Any failure rolls all three back, and so does
// a visit that another desk booked out first (the delete finds no row): a
// visit is never written to history twice. Afterwards, in every case, the
// visitor's out-of-date badges are expired. Returns the history row as
// written, Failed False on success; Failed True when the input was refused,
// a step failed or nothing was committed. A commit whose answer was lost
// counts as done when it is found stored; commitResult, when given, tells
// what became of the commit (not known: its answer lost and the server
// unable to tell).
HistoricEntity VisitEntityBookout(ADOConnectionInfo& connection, const VisitEntity& visit, const BadgeEntity& badge,
                                  const BookoutInfo& bookout, const AuditStamp& stamp,
                                  mdlWyADOUtils::WyADOCommitResult* commitResult = nullptr);

// The stored letter of a mode (asCode) or its name: "N"/"Normal",
// "A"/"Admin", "S"/"Scanned", "L"/"Auto-Logout"; any other mode gives the
// empty text and "Unknown".
QString BookoutModeText(qint32 mode, bool asCode);
// The mode of a stored letter, blanks and case ignored; 0 for anything else.
qint32 BookoutModeFromCode(const vb::Value& code);

} // namespace mdlGantroEntities
