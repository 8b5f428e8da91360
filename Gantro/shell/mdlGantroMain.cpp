#include "Gantro/shell/mdlGantroMain.h"

#include "Gantro/common/GantroDataFailure.h"
#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroOperator.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/shell/frmGantroMain.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "entities/mdlGantroEntities.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ado/Connection.h"
#include "platform/ui/Prompt.h"

#include <memory>
#include <optional>

namespace mdlGantroMain {

namespace {

std::unique_ptr<frmGantroMain>& mainWindow()
{
    static std::unique_ptr<frmGantroMain> window;
    return window;
}

} // namespace

QString ProgramTitle()
{
    return QStringLiteral("Gantro");
}

frmGantroMain* MainWindow()
{
    return mainWindow().get();
}

void MainWindowRelease()
{
    mainWindow().reset();
}

void MainEnd()
{
    MainWindowRelease();
    mdlGantroCommon::MainConnection = mdlWyADOUtils::WyADOConnectionEmpty();
}

bool Main()
{
    using namespace mdlGantroCommon;

    GlobalsInit();
    ui::setProgramTitle(ProgramTitle());
    // The program's folder is rarely writable here: the log goes where both
    // programs can append to it.
    // With no folder it may write, the reporter only shows its boxes.
    const QString logFolder = GantroLogFolder();
    mdlWyBaseErrorReport::ErrReportSetup(vb::Value(ProgramTitle()), vb::Value(!logFolder.isEmpty()), vb::Value(logFolder));
    // A desk turned away, or one whose rights could not be read, leaves its
    // line for the keeper, as the station's start-up does.
    LoginBoxesLoggedSet(true);
    // One dialect serves both engines, so it is set before the open; the
    // recordsets learn the schema's names before the first one opens.
    mdlWyBaseSQLUtils::SQLSetDefaultDialect(mdlWyBaseSQLUtils::SQLDialectEngine, 0);
    mdlGantroSchema::RegisterWithRecordsets();
    // Until the data folder is known the pictures lie under the program.
    PicCacheDirSet(ProgramFolder());

    if (!DATAConnect(MainConnection, true))
        return false;
    CurrentSettings = SettingsLoad(MainConnection);
    PicCacheDirSet(CurrentSettings.DataPath);

    if (!CurrentUserSecurity.Valid)
        return false;
    mainWindow() = std::make_unique<frmGantroMain>();
    mainWindow()->show(); // its Load runs first
    return true;
}

bool VisitBookout(mdlWyADOUtils::ADOConnectionInfo& connection, qint32 visitId, bool admin)
{
    using namespace mdlGantroEntities;
    const quint64 mark = mdlGantroCommon::DataFailureMark(connection);
    QString message;
    // A failure of the data path gets its line with the engine's cause; a
    // visit booked out meanwhile at another desk is no failure.
    bool failure = true;
    // Every statement of the booking-out has the bound of its writes, the
    // reads before its transaction included; the box below is outside it.
    std::optional<ado::BoundedStatements> bound(std::in_place);
    if (!mdlGantroCommon::MainDBReady(connection)) {
        message = QStringLiteral("No connection to data");
    } else {
        const VisitEntity visit = VisitEntityGet(connection, visitId, false);
        if (visit.Failed) {
            message = VisitBookoutUnreadText(QStringLiteral("visit"));
        } else if (!visit.Valid) {
            message = QStringLiteral("Visit not found (maybe already booked out?)");
            failure = false;
        } else {
            const BadgeEntity badge = BadgeEntityGet(connection, visit.BadgeID, false);
            if (badge.Failed) {
                message = VisitBookoutUnreadText(QStringLiteral("badge of the visit"));
            } else if (!badge.Valid) {
                message = QStringLiteral("Badge details of visit not found");
                failure = false;
            } else {
                BookoutInfo info;
                info.AdminBookOut = admin;
                info.BookoutMode = admin ? BookoutModeAdmin : BookoutModeNormal;
                const HistoricEntity historic =
                    VisitEntityBookout(connection, visit, badge, info, mdlGantroCommon::AuditStampNow());
                if (!historic.Valid || historic.Failed)
                    message = QStringLiteral("Failed to bookout visit");
            }
        }
    }
    bound.reset();
    if (message.isEmpty())
        return true;
    if (failure)
        mdlGantroCommon::DataFailureLog(connection, mark, QStringLiteral("VisitBookout"), message);
    ui::MsgBox(message, ui::vbOKOnly | ui::vbExclamation);
    return false;
}

QString VisitBookoutUnreadText(const QString& what)
{
    return QStringLiteral("Unable to read the ") + what + QStringLiteral(": the visit has not been booked out.");
}

QString DocumentViewerHint()
{
    return QStringLiteral("The desktop's document viewer may be downloaded from\r\nhttps://pdfreaders.org/");
}

QString DocumentNoProgramText(const QString& what, const QString& path, const QString& kind)
{
    QString text = QStringLiteral("Unable to open the ") + what + QStringLiteral(" document '") + path
        + QStringLiteral("'.\r\nNo program to show ") + kind + QStringLiteral(" is installed.");
    if (kind.startsWith(QStringLiteral("PDF")))
        text += QStringLiteral("\r\n") + DocumentViewerHint();
    return text;
}

} // namespace mdlGantroMain
