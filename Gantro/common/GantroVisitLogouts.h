#pragma once
// The alert and logout times of the open visits, and the automatic
// booking-out of the visits whose logout time has passed.
//
// Two installation settings of table SystemSettings drive it, each read once
// per run (the first look-up that finds the row fixes the value until the
// program ends; while the row is missing every call looks again):
//   "SystemAutoLogout"  hours after the alert time at which a visit is booked
//                       out automatically; off when missing, blank or
//                       negative; above 24 reads 24
//   "SuspectStillIn"    minutes added to the expected leave time before the
//                       alert; off when missing, blank or negative; above 600
//                       reads 600

#include "base/mdlWyADOUtils.h"
#include "entities/VisitEntity.h"
#include "platform/vb/Value.h"

namespace mdlGantroCommon {

// Null when off; else the hours as a Double from 0 to 24 (a text that is not
// a number is returned as that text).
vb::Value SystemAutoLogoutGet(mdlWyADOUtils::ADOConnectionInfo& connection);
// The same for "SuspectStillIn" in minutes, 0 to 600.
vb::Value SuspectStillInGet(mdlWyADOUtils::ADOConnectionInfo& connection);

// Which open visits a check covers.
enum : qint32 {
    LogoutScopeAll = 0,      // every open visit (id ignored)
    LogoutScopeVisit = 1,    // VisitID = id
    LogoutScopeBadge = 3,    // BadgeID = id
    LogoutScopeEmployee = 4, // the open visits of the employee's visitor
    LogoutScopeVisitor = 5,  // VisitorID = id
};

// Recomputes AlertAt and LogoutAt of the open visits in the scope (a visit is
// written only when a time changes by a second or more; it keeps its Updated
// stamp) and, with bookOut, books out those whose LogoutAt lies before the
// check's start (mode "L", by "System", at the start time). "Now" comes from
// the clock seam; the message loop is served after each row. True when every
// step succeeded, also when no visit matched; False for an unknown scope
// (nothing read) and at the first failing row (later rows wait for the next
// check). bookedOut (when given) receives how many visits this check booked
// out: each expires its badge when that is due, so a caller holding a badge
// read before reads it again.
bool GantroVisitLogoutsCheck(mdlWyADOUtils::ADOConnectionInfo& connection, qint32 id, qint32 scope, bool bookOut,
                             qint32* bookedOut = nullptr);

// The alert and logout times the check would give a visit about to be
// created (it has none stored yet), set into visit.AlertAt and LogoutAt so
// that they are written with it. employeeId: the employee behind the badge's
// visitor (0 for other visitors), whose hours are read (one read); the
// settings come from their caches. False when a step raised (the error
// trapped; the visit's times are left as they were).
bool GantroVisitLogoutTimesForNew(mdlWyADOUtils::ADOConnectionInfo& connection,
                                  mdlGantroEntities::VisitEntity& visit, qint32 employeeId);

// Empties the two settings caches (tests; part of GlobalsResetForTests).
void SystemSettingsCachesReset();

} // namespace mdlGantroCommon
