#pragma once
// The finished visit: one row of VisitsHistory, read through vwHistoricEntity.
// It is written once, by the booking-out of an open visit inside the
// booking-out's transaction, and never changed or deleted afterwards.

#include "entities/EntityFrame.h"

#include <vector>

namespace mdlGantroEntities {

struct VisitEntity;
struct BookoutInfo;

struct HistoricEntity {
    bool Valid = false;
    qint32 HistoricID = 0;
    bool Loaded = false;
    qint32 VisitID = 0;                     // the key the visit had while it was open
    qint32 BadgeID = 0;
    GenericREF Visitor;                     // VisitorID, VisitorName (the badge's visitor)
    GenericREF Company;                     // CompanyID; name only by look-up
    vb::Value VehicleReg = vb::Value::null();
    vb::Value DateIn = vb::Value::null();
    vb::Value TimeIn = vb::Value::null();
    vb::Value DateOut = vb::Value::null();  // the day of the booking-out
    vb::Value TimeOut = vb::Value::null();  // its time of day, whole seconds
    bool AdminBookOut = false;
    QString BookoutModeLetter;              // as stored ("N", "A", "S", "L"; empty for Null)
    qint32 BookoutMode = 0;                 // 1 to 4 for that letter, 0 for any other text
    GenericREF Host;                        // HostID; name only by look-up
    GenericREF Function;                    // FuncID; name only by look-up
    GenericREF VisitType;                   // VTID, VTIndicator (Name), VTName (Text2)
    GenericREF VisitSite;                   // VisitSiteID; name only by look-up
    AuditStamp Created;                     // the booking-out's stamp
    AuditStamp Updated;                     // the same stamp: the row is never changed
    bool Failed = false;
};

HistoricEntity HistoricEntityInit();
HistoricEntity HistoricEntityFromRS(const RecordsetPtr& recordset);
// With names: Company, VisitSite, Host and Function looked up by their IDs.
HistoricEntity HistoricEntityGet(ADOConnectionInfo& connection, qint32 historicId, bool withNames);
// Every finished visit of the badge, oldest first: front() is the first, back()
// the latest. Never empty: a badge never booked out gives one empty record
// (Valid and Loaded False). After an error the rows read so far are kept and
// front() is marked not Valid.
// The badge's latest finished visit (the highest HistoricID), by one
// statement; the empty record when it has none, Valid False after a failed read.
HistoricEntity HistoricEntityGetLatest(ADOConnectionInfo& connection, qint32 badgeId, bool withNames);
std::vector<HistoricEntity> HistoricEntityGetAllByBadge(ADOConnectionInfo& connection, qint32 badgeId,
                                                        bool withNames);
// Writes the history row of an open visit booked out with the stamp given
// (the operator and now when it has no By; the caller's stamp is not
// changed): DateOut is the stamp's day, TimeOut its time of day in whole
// seconds. Returns the row as the insert returned it (the visitor, company and
// visit type, which the history takes from the badge, are the visit's), or the
// empty record with Failed True when the visit is incomplete, the mode is 0,
// the stamp has no date, or the write failed.
HistoricEntity HistoricEntityCreate(ADOConnectionInfo& connection, const VisitEntity& visit,
                                    const BookoutInfo& bookout, const AuditStamp& stamp);

} // namespace mdlGantroEntities
