#pragma once
// What a good badge scan does to the data: the sign-out of the badge's open
// visit or the sign-in of a new one, and the look-ups they need. Every call
// works on the station's own connection; the station writes with the actor
// "Barcode", and every "now" comes from the clock (platform/ui/Clock.h).

#include "base/mdlWyADOUtils.h"
#include "entities/mdlGantroEntities.h"

#include <QString>

namespace mdlGantroBCMain {

// Signs the badge's holder out (the open visit booked out in mode "S") or in
// (a new visit from the badge's booking, else from its latest finished
// visit, else from the badge). The empty text on success, with outcome
// "Logged OUT", "Logged IN" or "Logged IN from a BOOKING"; otherwise the
// reasons, each ending in ";" ("Expired;", "Failed to create visit;", ...).
// A read that failed refuses the scan with nothing written ("Failed to read
// visit;", "Failed to read booking;"): not knowing whether the holder is in,
// or whether a booking waits, is no "no".
//
// The sign-in's visit, the badge's use count and the deletion of the booking
// it came from are one transaction: any failure, a booking that another desk
// has meanwhile turned into a visit included, leaves none of them written.
// Inside it the holder's row is taken first and "already signed in" asked
// again: a holder a desk or another station signed in on another badge
// since the checks gets "Failed to create visit;". A data file whose server
// went away is opened again without a box (a log line when it cannot be).
// The new visit's alert and logout times are computed as the visit check
// computes them and written with the visit; when they cannot be computed the
// check runs after the commit, and its failure does not undo the sign-in
// (the main program computes them again). Nothing
// prompts while the transaction is open: a failure's box waits until it has
// been rolled back (at the station it then goes to the error log).
QString BadgeScanLogInOut(mdlWyADOUtils::ADOConnectionInfo& connection,
                          const mdlGantroEntities::BadgeEntity& badge, QString& outcome);
// The same with the badge's open visit as the caller has just read it
// (VisitEntityGetByBadgeID; a failed read refuses the scan as above).
QString BadgeScanLogInOut(mdlWyADOUtils::ADOConnectionInfo& connection,
                          const mdlGantroEntities::BadgeEntity& badge, const mdlGantroEntities::VisitEntity& visit,
                          QString& outcome);

// The open visit of a badge (the lowest VisitID when there are several), or
// the empty visit, in one read. A failed read gives a visit with Valid False
// and Failed True (a trapped error logged without a box under
// "VisitEntityGetByBadgeID").
mdlGantroEntities::VisitEntity VisitEntityGetByBadgeID(mdlWyADOUtils::ADOConnectionInfo& connection, qint32 badgeId,
                                                       bool withNames);

// The booking that carries the badge (the first when there are several), or
// the empty booking; after a failed read the empty booking with Failed True
// (a trapped error logged without a box under "BookingEntityGetByBadge").
mdlGantroEntities::BookingEntity BookingEntityGetByBadge(mdlWyADOUtils::ADOConnectionInfo& connection,
                                                         qint32 badgeId, bool withNames);

// The badge (the empty record when there is none); after a failed read the
// empty record with Failed True (a trapped error logged without a box under
// "BadgeEntityGet"): a badge that could not be read is no unknown badge.
mdlGantroEntities::BadgeEntity BadgeEntityGetOrFailed(mdlWyADOUtils::ADOConnectionInfo& connection, qint32 badgeId);

// The badge's latest finished visit (the highest HistoricID), or the empty
// record when it was never booked out; Valid False after a failed read. One
// short read however many visits the badge has had: the sign-in needs only
// the last, and an employee's badge gathers thousands.
mdlGantroEntities::HistoricEntity HistoricEntityGetLatestByBadge(mdlWyADOUtils::ADOConnectionInfo& connection,
                                                                 qint32 badgeId);

// Makes what the station wrote visible to the main program before it is told
// to refresh. Neither engine holds written rows back after a commit, so this
// only lets the event loop run once. True.
bool WyADOEngineIdle(mdlWyADOUtils::ADOConnectionInfo& connection);

} // namespace mdlGantroBCMain
