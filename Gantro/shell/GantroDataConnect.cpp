// The start-up road to the data file: find it (asking the operator for its
// folder when it is not where the machine settings say), open it, bring its
// schema up to date and store a folder the operator found.

#include "Gantro/shell/mdlGantroMain.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroFolderEntry.h"
#include "Gantro/common/GantroSettings.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseFileUtils.h"
#include "platform/ui/Prompt.h"

#include <QFileInfo>

namespace mdlGantroMain {

using namespace mdlWyADOUtils;
using mdlWyBaseFileUtils::FileAddBackslash;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The folder that stands for "no folder": a stored empty value reads so.
bool isLoneSeparator(const QString& folder)
{
    return folder == QLatin1String("/");
}

} // namespace

QString DATAConnectQuestionText(const QString& folder)
{
    const QString location = isLoneSeparator(folder) ? QString() : QStringLiteral(" located at '") + folder + QLatin1Char('\'');
    return QStringLiteral("Cannot connect to the GT data") + location + QStringLiteral(".") + CRLF + CRLF
        + QStringLiteral("Would you like to look for data (your system administrator may have given you the location)?");
}

QString DATAConnectFailedText()
{
    return QStringLiteral("Cannot connect to the data on the network.") + CRLF
        + QStringLiteral("The network may be down, or the location stored may be incorrect.") + CRLF
        + QStringLiteral("If the problem persists, call your system administrator.");
}

QString DATAConnectNotStoredText(const QString& folder)
{
    return mdlGantroCommon::DataPathNotStoredText(folder);
}

QString DATAConnectFolderPromptText()
{
    return QStringLiteral("Select the folder which contains the 'Gantrel' data");
}

bool DATAConnect(ADOConnectionInfo& connection, bool interactive)
{
    // A run-time error is not reported here: the steps after it still run
    // and the connect fails at the end.
    ErrTrap trap;
    bool result = false;
    QString folder;
    QString startFile;
    trap.step([&] {
        folder = mdlGantroCommon::SettingsDataPathGet();
        startFile = FileAddBackslash(folder) + mdlGantroCommon::DataFileName();
    });

    QString file;
    bool exists = false;
    bool done = false;
    while (!done) {
        done = true;
        file = FileAddBackslash(folder) + mdlGantroCommon::DataFileName();
        // An SQLite file or a PostgreSQL descriptor: a file, not a folder.
        exists = QFileInfo(file).isFile();
        if (!exists && interactive) {
            const int answer = ui::MsgBox(DATAConnectQuestionText(folder), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
            if (answer == ui::vbYes) {
                const QString typed = mdlGantroCommon::FolderEntryPrompt(DATAConnectFolderPromptText(),
                                                                         isLoneSeparator(folder) ? QString() : folder);
                if (!typed.isEmpty()) {
                    folder = FileAddBackslash(typed);
                    done = false;
                }
            }
        }
    }

    if (exists) {
        if (!mdlGantroCommon::MainDBOpen(connection, true, vb::Value(file)))
            return false;
        if (!DATACheckSchema(connection))
            return false;
        result = true;
        // Names that differ in case are other files here: only the very same
        // path counts as the stored one.
        if (file != startFile) {
            bool saved = false;
            trap.step([&] { saved = mdlGantroCommon::SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(folder)); });
            if (!saved) {
                // Without it the desk would close without a word, and ask again
                // at the next start.
                ui::MsgBox(DATAConnectNotStoredText(folder), ui::vbExclamation);
                result = false;
            }
        }
    } else {
        ui::MsgBox(DATAConnectFailedText(), ui::vbCritical);
    }
    if (trap.failed())
        result = false;
    return result;
}

} // namespace mdlGantroMain
