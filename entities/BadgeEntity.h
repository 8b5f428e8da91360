#pragma once
// The badge: the pass a visitor carries, one row of Badges read through
// vwBadgeEntity. Its number is printed in the badge's barcode.

#include "entities/EntityFrame.h"

namespace mdlGantroEntities {

struct BadgeEntity {
    bool Valid = false;
    qint32 BadgeID = 0;
    bool Loaded = false;
    GenericREF Visitor;          // VisitorID, VisitorName (Text2 = the name)
    qint32 EmployeeID = 0;       // the holder's employee number, from the view only
    bool IsEmployee = false;     // EmployeeID > 0; never written
    GenericREF Company;          // the holder's CompanyID; name only by look-up
    GenericREF VisitType;        // VTID, VTIndicator (Name), VTName (Text2)
    bool BadgePrinted = false;
    vb::Date ValidFrom{36526.0}; // 2000-01-01 means not set
    bool IsExpired = false;
    vb::Value ExpiresAt = vb::Value::null(); // Null for no expiry
    bool ToBeExpired = false;    // to be expired by the next expiry check
    qint32 UsageCount = 0;
    QString Messages;
    GenericREF BadgeSite;        // BadgeSiteID; name only by look-up
    bool AlertOnOverStay = false;
    AuditStamp Created;
    AuditStamp Updated;
    bool Failed = false;
};

BadgeEntity BadgeEntityInit();
BadgeEntity BadgeEntityFromRS(const RecordsetPtr& recordset);
BadgeEntity BadgeEntityGet(ADOConnectionInfo& connection, qint32 badgeId, bool withNames);
// Writes the badge's columns and the Updated stamp (the one given, or the
// operator and now when it has no By; badge.Updated then holds it). The use
// count is not written: only GantroBadgeIncrementUsage changes it, so a
// record read before another desk counted a use does not undo that use.
BadgeEntity BadgeEntitySet(ADOConnectionInfo& connection, BadgeEntity& badge, const AuditStamp& stamp);
// A new, unprinted badge with a use count of 0.
BadgeEntity BadgeEntityCreate(ADOConnectionInfo& connection, BadgeEntity& badge);
// Marks the badge expired (or to be expired); a badge already marked is left
// untouched. True when the badge row was found.
bool BadgeEntitySetExpired(ADOConnectionInfo& connection, qint32 badgeId, const AuditStamp& stamp);
bool BadgeEntitySetToBeExpired(ADOConnectionInfo& connection, qint32 badgeId, const AuditStamp& stamp);
// Sets a badge's IsExpired or ToBeExpired with the Updated stamp in one
// statement, only while the flag is still clear; answers the rows it changed:
// 0 when the badge is gone or another desk or the scanning station marked it
// first, which is nothing to do rather than an error. Throws on a failure.
long BadgeEntityMarkIfClear(ADOConnectionInfo& connection, qint32 badgeId, const QString& column,
                            const AuditStamp& stamp);
// Expires every unexpired badge of the visitor. A badge that cannot be saved
// is passed over and the rest are still expired (a barred visitor's later
// badges must not stay usable); the failure is reported once at the end and
// the answer is then False. True when every badge was expired or already was.
bool BadgeEntitySetExpiredByVisitor(ADOConnectionInfo& connection, const vb::Value& visitorId,
                                    const AuditStamp& stamp);
// Takes the badge row's write lock until the transaction ends. A procedure
// that writes a visit and its badge in one transaction calls it before any
// other write, so that two such transactions meet at the badge and one waits
// for the other, instead of each holding a row the other needs (a deadlock
// on PostgreSQL). SQLite locks the whole file for a writer: nothing to do.
// A badge number of 0 or less locks nothing. Throws on a failure.
void BadgeEntityLockRow(ADOConnectionInfo& connection, qint32 badgeId);
// One line naming the badge: "Unknown", "#000042", "Name - #000042" or
// "Name - <ValidFrom in the system short date pattern>".
QString BadgeEntityDescribe(const BadgeEntity& badge);

} // namespace mdlGantroEntities
