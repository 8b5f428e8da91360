#pragma once
// The main program's start-up (module mdlGantroMain): Main prepares the error
// log, the SQL literal dialect and the picture folder, connects to the data
// file (DATAConnect, which also brings its schema up to date), loads the
// machine settings and shows the main window when the operator was accepted.
//
// The program title is "Gantro": the error log's program name and the title
// of every box given none of its own.

#include "base/mdlWyADOUtils.h"

#include <QString>
#include <QStringList>

#include <optional>

class frmGantroMain;

namespace mdlGantroMain {

// "Gantro".
QString ProgramTitle();

// The start-up, once per process. True when it showed the main window (the
// program then runs its event loop until the window closes); False when the
// run ends without a window (every message that applies has been shown).
bool Main();

// The main window Main showed (nullptr before, or when it showed none).
frmGantroMain* MainWindow();
// Destroys that window (tests: after each start).
void MainWindowRelease();
// The end of the process, once the event loop has returned or Main showed
// no window: the window and the data connection are released while the Qt
// libraries they use are still there (a connection left to the end of the
// process would be closed after its database driver was gone).
void MainEnd();

// ---- booking a visit out -----------------------------------------------------
// Books a current visit out, "Normal" or "Admin" (admin), stamped with the
// operator and now. True when it was booked out; otherwise an exclamation box
// said why not ("No connection to data", "Visit not found (maybe already
// booked out?)", "Badge details of visit not found", "Failed to bookout
// visit"). A data file whose connection was lost is opened again first. A
// visit or badge that could not be read is told as such
// (VisitBookoutUnreadText), never as not found; every failure of the data
// path writes its line with the engine's cause (location "VisitBookout").
// The main window's row menus call it and reload their lists; a desk
// without a window (the reliability workers) calls it alone.
bool VisitBookout(mdlWyADOUtils::ADOConnectionInfo& connection, qint32 visitId, bool admin);
// "Unable to read the " + what + ": the visit has not been booked out."
QString VisitBookoutUnreadText(const QString& what);

// ---- documents beside the program ---------------------------------------------
// The two lines pointing at a program that shows PDF documents: the desktop's
// document viewer and where to get one.
QString DocumentViewerHint();
// The box for a document that is there but was not opened: it names the
// file and the kind of document no program is installed to show
// ("PDF documents", "text documents"); what: "help", "licence".
QString DocumentNoProgramText(const QString& what, const QString& path, const QString& kind);

// ---- the data file connection ------------------------------------------------
// Finds "GantroDAT.MDB" in the stored data folder or, interactive, in a
// folder the operator gives; opens it on connection (MainDBOpen, reset),
// upgrades its schema (DATACheckSchema) and stores a folder that differs from
// the stored one in the machine settings. True when all of that succeeded.
// interactive False: a missing file gives the critical box at once.
// A link at the data file's name (dangling or not) is refused by the open
// with the critical box DATAConnectRefusedText alone (the reason in the
// error log), nothing read or written through it. A file whose login rights
// cannot be read (a foreign or damaged file) gives the login rule's box alone
// and is not upgraded: nothing is written into it.
bool DATAConnect(mdlWyADOUtils::ADOConnectionInfo& connection, bool interactive);

// The texts of its boxes.
QString DATAConnectQuestionText(const QString& folder);
QString DATAConnectFailedText();
// "Cannot connect to the data in '<folder>'."
QString DATAConnectRefusedText(const QString& folder);
QString DATAConnectNotStoredText(const QString& folder);
// "Select the folder which contains the 'Gantrel' data".
QString DATAConnectFolderPromptText();

// ---- another data folder while the desk runs -----------------------------------------
// Why a data folder was not taken.
enum class DataFolderRefusal {
    NotOpened,    // its data file did not open
    LoginUnknown, // its rights refuse the operator
    RightsUnread, // its rights could not be read
    NotUpToDate,  // its schema upgrade failed
    NotStored,    // the machine settings did not take it
};

// Tries folder (holding the data file and the picture folder) before the
// desk keeps anything of it: opens its data file on a connection of its own
// for reading only (the try changes no byte of it and makes no file beside
// it) and runs the login rule there; the boxes of that open and of those
// reads go to the error log, the refusal box below being the one word.
// Accepted, opens it again to write, brings its schema up to date and stores
// it as DataPath. Only then the desk moves: connection
// becomes the new one (the old one is closed), the operator is established
// there (the start-up's warnings A and B where they apply),
// CurrentSettings.DataPath and the picture folder follow. True when taken.
// Refused at any step, one exclamation box names the folder, says why and
// that the desk stays on its data folder (followed by boxTail), and nothing
// has changed: connection, operator, site, DataPath and pictures.
bool DATAFolderChange(mdlWyADOUtils::ADOConnectionInfo& connection, const QString& folder,
                      const QString& boxTail = QString());
// Its box: the reason naming folder (login: the operator's login), a blank
// line, DATAFolderStaysText(stayingOn).
QString DATAFolderNotTakenText(const QString& folder, DataFolderRefusal why, const QString& login,
                               const QString& stayingOn);
// "The desk stays on the data folder '<folder>'."
QString DATAFolderStaysText(const QString& stayingOn);

// ---- the schema upgrade ----------------------------------------------------------
// Brings an older data file up to date in nine steps, each testing first and
// changing the file only when something is missing; a step runs only when
// every step before it succeeded. False (after the critical "WARNING::" box)
// when one failed; the changes of the steps before it stay.
bool DATACheckSchema(mdlWyADOUtils::ADOConnectionInfo& connection);
QString DATACheckSchemaWarningText();

// The steps, in their order.
bool DATACheckTableVisits(mdlWyADOUtils::ADOConnectionInfo& connection);
bool DATACheckViewVisitsEntity(mdlWyADOUtils::ADOConnectionInfo& connection);
bool DATACheckViewVisitsCurrent(mdlWyADOUtils::ADOConnectionInfo& connection);
bool DATACheckViewVisitsLogoutCheck(mdlWyADOUtils::ADOConnectionInfo& connection);
bool DATACheckViewBadge(mdlWyADOUtils::ADOConnectionInfo& connection);
bool DATACheckViewVisitsFuture(mdlWyADOUtils::ADOConnectionInfo& connection);
// Adds the one-open-visit-per-badge index when no badge has two open visits;
// when one has, the file stays as it is, one line goes to the error log and
// the start-up goes on. When the index statement itself fails (a file that
// may only be read, a duplicate written meanwhile) the step fails, and with
// it the upgrade.
bool DATACheckIndexVisitsBadge(mdlWyADOUtils::ADOConnectionInfo& connection);
// Adds the index of the finished visits by badge and key, then drops the
// older one on the badge alone; a file that has the new one and not the old
// is left without a write.
bool DATACheckIndexHistoryBadge(mdlWyADOUtils::ADOConnectionInfo& connection);
// PostgreSQL: adds the data layer's table of transaction marks, by which a
// commit whose answer was lost is looked up (ado::Connection); a database
// that has it is left without a write. Nothing on SQLite.
bool DATACheckTransactionMarks(mdlWyADOUtils::ADOConnectionInfo& connection);

// The text rewrites of the view steps, without the database (nullopt: the
// text has no split point). added is the list of qualified fields to append,
// each after ", ".
//   at the first "From" anywhere (any case): vwVisitsEntity, vwVisitsCurrent,
//   vwVisitsFuture;
std::optional<QString> ViewTextAddAtFirstFrom(const QString& text, const QStringList& added);
//   at a "From" that starts a line (CR LF or LF, then blanks): vwBadge.
std::optional<QString> ViewTextAddAtLineFrom(const QString& text, const QStringList& added);

} // namespace mdlGantroMain
