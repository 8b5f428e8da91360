#include "Gantro/common/GantroGlobals.h"

#include "Gantro/common/GantroPictureFolder.h"
#include "Gantro/common/GantroVisitLogouts.h"
#include "base/mdlWyBaseErrorReport.h"
#include "platform/ui/LostDisplay.h"
#include "platform/ui/Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace mdlGantroCommon {

mdlWyADOUtils::ADOConnectionInfo MainConnection;
AppSettings CurrentSettings;
qint32 CurrentSiteID = 0;
mdlGantroEntities::EmpSecurityEntity CurrentUserSecurity;
mdlGantroEntities::EmployeeEntity CurrentUserEmployee;
QString HelpDocumentName;
QString LicenceDocumentName;

void GlobalsInit()
{
    HelpDocumentName = QStringLiteral("GantroHelp.pdf");
    LicenceDocumentName = QStringLiteral("licence.txt");
}

// ---- the end of a run ----------------------------------------------------------

namespace {

EndRunHandler& endRunHandler()
{
    static EndRunHandler handler;
    return handler;
}

void endRunNow()
{
    std::fflush(nullptr);
    // QCoreApplication::exit tells every event loop of the thread to return,
    // the modal ones included; the programs then leave main with that status
    // without closing a window. Before the first event loop runs there is
    // nothing to tell, so the process ends here.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(1);
        return;
    }
    ::_exit(1);
}

} // namespace

void EndRun()
{
    if (endRunHandler())
        endRunHandler()();
    else
        endRunNow();
}

EndRunHandler setEndRunHandler(EndRunHandler handler)
{
    EndRunHandler previous = std::move(endRunHandler());
    endRunHandler() = std::move(handler);
    return previous;
}

namespace {

// The error log's line for a run that lost its display; the windows are gone
// with it, so nobody is asked anything.
void logLostDisplay()
{
    const QString text = QStringLiteral("The display went away (the X11 connection broke); the program ended");
    mdlWyBaseErrorReport::ErrLogWrite(vb::RuntimeError(0, text, ui::programTitle()), QStringLiteral("Main"),
                                      vb::Value(text), vb::Value::null());
}

} // namespace

void EndRunOnLostDisplay()
{
    ui::EndOnLostDisplay(&logLostDisplay);
}

// ---- folders -------------------------------------------------------------------

namespace {

QString& programFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

void ProgramFolderSet(const QString& folder)
{
    programFolderOverride() = folder;
}

QString ProgramFolder()
{
    QString folder = !programFolderOverride().isEmpty() ? programFolderOverride()
        : QCoreApplication::instance()               ? QCoreApplication::applicationDirPath()
                                                     : QDir::currentPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

namespace {

bool writableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK | X_OK) == 0;
}

} // namespace

QString GantroLogFolder()
{
    const QString program = ProgramFolder();
    if (writableFolder(program))
        return program;
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // XDG_STATE_HOME counts only as an absolute path; a relative one is ignored.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = QDir::cleanPath(state + QStringLiteral("/gantro"));
    if (!QDir().mkpath(folder) || !writableFolder(folder))
        return QString();
    return folder + QLatin1Char('/');
}

// ---- tests -----------------------------------------------------------------------

void GlobalsResetForTests()
{
    // Released, not closed: a test may share its own connection with it.
    MainConnection = mdlWyADOUtils::WyADOConnectionEmpty();
    CurrentSettings = AppSettings{};
    CurrentSiteID = 0;
    CurrentUserSecurity = mdlGantroEntities::EmpSecurityEntity{};
    CurrentUserEmployee = mdlGantroEntities::EmployeeEntity{};
    HelpDocumentName.clear();
    LicenceDocumentName.clear();
    programFolderOverride().clear();
    SystemSettingsCachesReset();
    PicCacheDirReset();
}

} // namespace mdlGantroCommon
