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
// read. A link at the folder's or at the file's name is never followed: the
// layout chosen there is refused with a box naming it and a line in the
// error log naming the link, and nothing is printed or marked.
//
// The visit type's layout is read from the data file before the badge
// prints: a read that fails is told (a box, and a line in the error log with
// the engine's cause) and nothing is printed or marked, rather than the
// badge coming out on a layout that nobody chose.

#include "Gantro/badges/GantroBadgeLayouts.h"
#include "base/mdlWyADOUtils.h"
#include "platform/vb/RuntimeError.h"

#include <QString>
#include <QStringList>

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
// Any operator may write in the data folder, so the layout folder and the
// layout files are never taken through a symbolic link planted there, as the
// picture folder is not (os::NoFollowFolder): the data folder is taken as
// given (links in its own path are the keeper's); "RPXFiles" and each file
// in it only as a folder and a plain file of their own. Names are found
// without regard to letter case, the exact one first.

// A bare file name: not blank, no "/", "\", ".." and no control character.
bool BadgeLayoutNameIsBare(const QString& name);
// The data folder's layout folder ("RPXFiles" in any letter case); "" when
// there is none, or when what stands at its name is a link.
QString BadgeLayoutFolder();

// What the look-up of a layout file's name found.
struct BadgeLayoutLookup {
    enum Outcome {
        Missing, // the name is not bare, or no such file is there
        Found,   // path: the plain file
        Refused, // cause: a link at the layout folder's or the file's name
    };
    Outcome outcome = Missing;
    QString path;
    vb::RuntimeError cause;
};
BadgeLayoutLookup BadgeLayoutFileLookup(const QString& name);
// The path of the layout file a look-up found; "" for any other outcome.
QString BadgeLayoutFileFind(const QString& name);
// The names of the layout files ("*.rpx" in any letter case, plain files
// only) in the layout folder, by name; none when the folder is refused.
QStringList BadgeLayoutFileNames();

// The box shown when the layout a badge is to print with is refused (name:
// the setting's or the visit type's file name): nothing is printed.
QString BadgeLayoutRefusedText(const QString& name, const vb::RuntimeError& cause);
// The boxes of a badge print whose reads of the badge, or of its visit
// type's layout, failed: nothing is printed and nothing marked.
QString BadgeUnreadText();
QString BadgeLayoutUnreadText();

} // namespace mdlGantroBadges
