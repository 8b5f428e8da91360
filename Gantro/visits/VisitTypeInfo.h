#pragma once
// The badge limits of a visit type, shared by the visit and booking dialogs:
// how long a badge of that type may be valid, read from the dialog's own
// visit-type list (the rows its visit-type pick list holds, disconnected from
// the database) rather than from the database, and the expiry checks that
// both dialogs run before they save a badge.

#include "base/mdlWyADOUtils.h"
#include "entities/BadgeEntity.h"
#include "platform/vb/Value.h"

#include <QString>

namespace GantroVisits {

struct VisitTypeInfo {
    bool Found = false;           // the type was found in the list
    qint32 VTID = 0;
    QString VTIndicator;          // its short code
    QString VTName;
    bool IsEmployee = false;      // a visit type for employees
    qint16 MaxBadgeDuration = 0;  // days; -1 = ten years; other values below 1 read as 1
    vb::Date ValidFrom;           // the day the badge becomes valid
    vb::Date ExpiresAt;           // the latest expiry the type allows: the end of a day
};

// Not found, no key or texts, duration 0, valid from today, expiring at the
// end of today.
VisitTypeInfo VisitTypeInfoInit();

// The limits of the visit type vtid (a key of 1 or more) in the list's rows
// (columns VTID, VTIndicator, VTName, IsEmployee, MaxBadgeDuration): looked
// up on a copy of the rows, so the list keeps its place. ValidFrom is
// validFrom, or today when it is no date. ExpiresAt is the end of the day ten
// calendar years after ValidFrom for a duration of -1, else the end of the
// day (duration - 1) days after it, a duration below 1 counting as 1 (also in
// the record returned). A type missing from the list, or no list at all,
// gives a one-day type.
VisitTypeInfo VisitTypeInfoGet(const mdlWyADOUtils::RecordsetPtr& visitTypeRows, const vb::Value& vtid,
                               const vb::Value& validFrom);

// The expiry checks of a badge against its own visit type: the reasons the
// expiry is refused, each ending in CR LF, or "" when it is allowed.
//   later than the type allows: "Badge expiry date invalid - " CR LF, ten
//     blanks, "Visit type says badge must expire on (or before) '<day in the
//     system's short date format>'" CR LF
//   otherwise later than ValidFrom plus ten years (same time of day):
//     "Badge expiry date (too high)" CR LF
QString BadgeExpiryCheck(const mdlWyADOUtils::RecordsetPtr& visitTypeRows, const mdlGantroEntities::BadgeEntity& badge);

// The latest expiry those checks let the badge have: the end of the last day
// its visit type allows that also ends by ValidFrom plus ten years. For a
// ten-year type and a badge valid from a day's start that is the end of the
// day before the tenth anniversary (the anniversary's own end is past the
// top limit); for a one-day type the end of the ValidFrom day. A badge
// written with it passes the checks, and so the desk signs its holder in.
vb::Date BadgeExpiryLatest(const mdlWyADOUtils::RecordsetPtr& visitTypeRows, const mdlGantroEntities::BadgeEntity& badge);

// The same date ten calendar years later (29 February gives 28 February), at
// the same time of day.
vb::Date DateAddTenYears(vb::Date date);

} // namespace GantroVisits
