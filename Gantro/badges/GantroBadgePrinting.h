#pragma once
// Badge printing: one stored badge printed, or previewed on screen, through
// one of the badge layouts (GantroBadgeLayouts.h) and the printer seam.
//
// Callers pass the connection, an ID, what the ID is (the mode) and whether
// to preview (the Shift key held at the command):
//
//   mode 1  a current visit's VisitID    vwBadge, VisitID         "VISIT"
//   mode 2  a booking's BookingID        vwBadgeByBooking         "BOOKING"
//   mode 3  a BadgeID                    vwBadge, BadgeID         "BADGE"
//
// Any other mode prints nothing and answers False. A badge is marked printed
// once its page was printed or shown in the preview (a preview counts); a
// print that fails marks nothing, answers False and is told once, naming the
// printer and the reason (a box and a printer-error line in the error log).
// A barcode whose bars and quiet zones do not fit the part of its box that no
// other field prints on, at the printer's resolution, whose number does not
// fit there whole under them (or that cannot carry its text), stops the print
// before any page comes out: the warning "The badge cannot be printed: the
// barcode '<name>' is too narrow for its text." (or the other reason) names
// the control, nothing is marked and the answer is False.
//
// A badge printed directly, or from the preview, lies on the paper the badge
// printer states as its own (the print server's paper for the queue), so the
// server never scales it: it comes out at the layout's size, at the margins
// plus the offsets, where the preview shows it.
//
// Layout files: the machine's custom layout (BadgeRPXFile) and a visit
// type's own (DefBadgeFormat) are bare file names, found in the data
// folder's "RPXFiles" without regard to letter case; a name with a folder
// part ("/", "\" or "..") is never found, so nothing outside that folder is
// read.

#include "Gantro/badges/GantroBadgeLayouts.h"
#include "base/mdlWyADOUtils.h"

#include <QString>

namespace mdlGantroBadges {

enum BadgePrintMode : qint32 { BadgeModeVisit = 1, BadgeModeBooking = 2, BadgeModeBadge = 3 };

// True when the badge report ran and its badge came out (or was shown).
bool PrintBadge(ADOConnectionInfo& connection, qint32 id, qint32 mode, bool& preview);

// Mode 2: makes sure the booking carries a usable badge: an expired one is
// replaced; else the visitor's unexpired badge that begins on the booked day
// (lowest number) is reused; else a new badge runs from the booked day's
// midnight to 23:59:59. Booking and badge are written in one transaction;
// the reused or new badge's use count goes up by one after the commit.
// False (nothing changed) when the booking is gone, a write fails, or the
// transaction cannot be begun.
bool CheckBookingHasBadge(ADOConnectionInfo& connection, qint32 bookingId);

// The badge query of an ID in a mode: every column of the view when the
// machine's layout is Custom, else the columns the layouts read; plus the
// mode's text as Mode. Empty for a mode other than 1 to 3.
QString BadgeReportQuery(qint32 id, qint32 mode);

// Chooses the layout (machine setting, or the visit type's own), builds the
// query and runs the layout's launcher.
bool LaunchBadgeReport(ADOConnectionInfo& connection, qint32 id, qint32 mode, bool& preview);

bool LaunchBadgeReportFormatA(ADOConnectionInfo& connection, const QString& query, const QString& caption,
                              bool preview);
bool LaunchBadgeReportFormatEMP(ADOConnectionInfo& connection, const QString& query, const QString& caption,
                                bool preview);
// An empty path or a file that cannot be read is reported (box and log line)
// and the custom designer's built-in layout prints instead.
bool LaunchBadgeReportFormatCustom(ADOConnectionInfo& connection, const QString& query, const QString& caption,
                                   const QString& layoutFilePath, bool preview);

// Points the report at the named printer; "<Default>" keeps the default
// printer. A printer that does not exist is warned about and the default
// printer used; when there is no default printer either, the report keeps
// the name, so that the print fails naming the printer asked for.
void PrnDevSetForAR(BadgeReport& report, const QString& printerName);

// ---- layout files ---------------------------------------------------------------
// A bare file name: not blank, no "/", "\", ".." and no control character.
bool BadgeLayoutNameIsBare(const QString& name);
// The data folder's layout folder ("RPXFiles", found without regard to case);
// "" when there is none.
QString BadgeLayoutFolder();
// The layout file of a bare name, found without regard to case inside the
// layout folder (a link leading out of it is not followed); "" when the name
// is not bare or no such file is there.
QString BadgeLayoutFileFind(const QString& name);

} // namespace mdlGantroBadges
