#pragma once
// The run-wide state of a program: one copy per process (this library is
// compiled into each program), plain shared state of the user-interface
// thread with no lock. Each variable starts in its empty state and lives
// until the process ends.
//
//   MainConnection       the one data connection; opened by MainDBOpen and
//                        passed by reference to every data procedure
//   CurrentSettings      the machine settings, filled by SettingsLoad
//   CurrentSiteID        the site the operator works at (set means > 0)
//   CurrentUserSecurity  the operator's rights as the login rule decided them
//                        (Valid: the operator was accepted)
//   CurrentUserEmployee  the operator's employee record
//
// Also here: the end of a run (EndRun), the program's folder and the folder
// of the error log both programs append to, and the reset that tests use.

#include "Gantro/common/GantroSettings.h"
#include "base/mdlWyADOUtils.h"
#include "entities/EmpSecurityEntity.h"
#include "entities/EmployeeEntity.h"

#include <QString>

#include <functional>

namespace mdlGantroCommon {

// ---- run-wide variables ------------------------------------------------------
extern mdlWyADOUtils::ADOConnectionInfo MainConnection;
extern AppSettings CurrentSettings;
extern qint32 CurrentSiteID;
extern mdlGantroEntities::EmpSecurityEntity CurrentUserSecurity;
extern mdlGantroEntities::EmployeeEntity CurrentUserEmployee;
// The help document ("GantroHelp.pdf") and the licence text ("licence.txt"),
// both in the program's folder; empty until GlobalsInit.
extern QString HelpDocumentName;
extern QString LicenceDocumentName;

// Sets the two document names.
void GlobalsInit();

// ---- the end of a run --------------------------------------------------------
// Ends the run at once, as the platform's End statement did: every running
// event loop is told to quit with status 1 and no window's close handler runs
// (the programs' windows are left as they are). With no event loop running
// yet the process exits with status 1. Called when an operator accepted
// earlier in the run is refused, and after a failed reconnect.
void EndRun();
// Replaces what EndRun does (tests record the call); an empty function puts
// the real one back. Returns the handler that was in force.
using EndRunHandler = std::function<void()>;
EndRunHandler setEndRunHandler(EndRunHandler handler);
// Called by each program's main once its application object is made: a run
// whose display goes away (the desktop session ends, the X server dies) ends
// with status 1 and a line in the error log, never by a crash while its
// statics are destroyed (platform/ui/LostDisplay.h).
void EndRunOnLostDisplay();

// ---- folders -----------------------------------------------------------------
// The folder that holds the running program file, with a trailing "/"
// (or the folder given to ProgramFolderSet).
QString ProgramFolder();
// Points ProgramFolder() at another folder (tests give a folder of their
// own); an empty text puts the running program's folder back.
void ProgramFolderSet(const QString& folder);
// Where both programs append their error log: the program's folder when it
// can be written, else $XDG_STATE_HOME/gantro (default
// ~/.local/state/gantro), made when missing. With a trailing "/"; empty when
// neither folder can be made or written.
QString GantroLogFolder();

// ---- tests -------------------------------------------------------------------
// Puts every run-wide variable back to its state at process start (the
// connection record emptied: a connection opened through it closes when
// nothing else holds it, one the test shares stays open; the document names
// empty, the program's folder the running program's again), empties the two
// SystemSettings caches of the logout check and puts
// the picture folder back to its default. A replaced EndRun stays replaced
// (setEndRunHandler({}) puts the real one back);
// tests/support/ShellTestSupport.h does both.
void GlobalsResetForTests();

} // namespace mdlGantroCommon
