// The start-up road to the data file: find it (asking the operator for its
// folder when it is not where the machine settings say), open it, bring its
// schema up to date and store a folder the operator found. Also the road to
// another data folder while the desk runs: tried first, kept only when the
// operator is accepted there.

#include "Gantro/shell/mdlGantroMain.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroFolderEntry.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroOperator.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseFileUtils.h"
#include "platform/ui/Prompt.h"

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

QString DATAConnectRefusedText(const QString& folder)
{
    return QStringLiteral("Cannot connect to the data in '") + folder + QStringLiteral("'.");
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
    bool linked = false;
    bool done = false;
    while (!done) {
        done = true;
        file = FileAddBackslash(folder) + mdlGantroCommon::DataFileName();
        // An SQLite file or a PostgreSQL descriptor: a file, not a folder. A
        // link at the name, dangling or not, is there too: the open refuses
        // it, and the operator is not asked to look for data that is there.
        const mdlGantroCommon::DataFileEntry entry = mdlGantroCommon::DataFileEntryIn(FileAddBackslash(folder));
        linked = entry == mdlGantroCommon::DataFileEntry::Link;
        exists = linked || entry == mdlGantroCommon::DataFileEntry::File;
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
        // A link's refusal is told by one clear box (the open's own words go
        // to the log); any other failed open by the open's box.
        if (!mdlGantroCommon::MainDBOpen(connection, true, vb::Value(file),
                                         linked ? mdlGantroCommon::OpenFailureReport::LogOnly
                                                : mdlGantroCommon::OpenFailureReport::Box)) {
            if (linked)
                ui::MsgBox(DATAConnectRefusedText(FileAddBackslash(folder)), ui::vbCritical);
            return false;
        }
        // Rights that cannot be read (a foreign or damaged file): the login
        // rule has said so, and a file that may not be a data file at all is
        // not written to.
        if (!mdlGantroCommon::CurrentUserSecurity.Valid && mdlGantroCommon::CurrentUserSecurity.Failed)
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

QString DATAFolderNotTakenText(const QString& folder, DataFolderRefusal why, const QString& login,
                               const QString& stayingOn)
{
    QString first;
    switch (why) {
    case DataFolderRefusal::NotOpened:
        first = DATAConnectRefusedText(folder);
        break;
    case DataFolderRefusal::LoginUnknown:
        first = QStringLiteral("Login ID '") + login + QStringLiteral("' is not known to the data in '") + folder
            + QStringLiteral("'.");
        break;
    case DataFolderRefusal::RightsUnread:
        first = mdlGantroCommon::LoginReadFailedText(folder);
        break;
    case DataFolderRefusal::NotUpToDate:
        first = QStringLiteral("The data in '") + folder + QStringLiteral("' could not be brought up to date.");
        break;
    case DataFolderRefusal::NotStored:
        first = mdlGantroCommon::DataPathNotStoredText(folder);
        break;
    }
    return first + CRLF + CRLF + DATAFolderStaysText(stayingOn);
}

QString DATAFolderStaysText(const QString& stayingOn)
{
    return QStringLiteral("The desk stays on the data folder '") + stayingOn + QStringLiteral("'.");
}

bool DATAFolderChange(ADOConnectionInfo& connection, const QString& folder, const QString& boxTail)
{
    using namespace mdlGantroCommon;
    const QString taken = FileAddBackslash(folder);
    const QString stayingOn = CurrentSettings.DataPath;
    const vb::Value login = CurrentOperatorId();
    const QString loginName = login.stringValue();
    ADOConnectionInfo trial;
    auto refuse = [&](DataFolderRefusal why) {
        MainDBConnectionReset(trial);
        ui::MsgBox(DATAFolderNotTakenText(taken, why, loginName, stayingOn) + boxTail, ui::vbExclamation);
        return false;
    };

    // The new file is opened on a connection of its own; the desk's stays
    // open and in use until the new one is taken. The operator is accepted
    // already, so the open runs no login rule: it runs below, without its
    // boxes, for the refusal box says "will now close" and the desk goes on.
    // Until the operator is accepted there the file is only read: a folder
    // refused is left byte for byte as it was, with nothing made beside its
    // file. The open's and the reads' own boxes (a link refused, a foreign or
    // damaged file) go to the error log: the refusal box alone is shown.
    const vb::Value file(taken + DataFileName());
    if (!MainDBOpen(trial, true, file, OpenFailureReport::LogOnly, DataFileAccess::ReadOnly))
        return refuse(DataFolderRefusal::NotOpened);
    const LoginRuleOutcome rule = LoginRuleReadLogged(trial, login);
    if (!rule.Security.Valid)
        return refuse(rule.Case == LoginRuleCase::RefusedC ? DataFolderRefusal::LoginUnknown
                                                             : DataFolderRefusal::RightsUnread);
    // Only an accepted operator brings another installation's file up to
    // date, on the file opened again to write.
    if (!MainDBOpen(trial, true, file, OpenFailureReport::LogOnly))
        return refuse(DataFolderRefusal::NotOpened);
    if (!DATACheckSchema(trial))
        return refuse(DataFolderRefusal::NotUpToDate);
    bool stored = false;
    try {
        stored = SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(taken));
    } catch (const std::exception&) {
        stored = false;
    }
    if (!stored)
        return refuse(DataFolderRefusal::NotStored);

    // Taken: the desk works on the new file from here on, with the operator
    // as its rights make them (and the start-up's warnings where they apply).
    ADOConnectionInfo left = connection;
    const auto security = CurrentUserSecurity;
    const auto employee = CurrentUserEmployee;
    const qint32 site = CurrentSiteID;
    connection = trial;
    OperatorForget();
    GantvoLoadUserDetails(connection, login, true, false);
    if (!CurrentUserSecurity.Valid) {
        // The rights changed between the trial and now (another desk at
        // the same moment): back to the old folder as it was.
        connection = left;
        CurrentUserSecurity = security;
        CurrentUserEmployee = employee;
        CurrentSiteID = site;
        try {
            SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(stayingOn));
        } catch (const std::exception&) {
        }
        return refuse(DataFolderRefusal::LoginUnknown);
    }
    WyADOConnectionClose(left, false);
    CurrentSettings.DataPath = taken;
    PicCacheDirSet(taken);
    return true;
}

} // namespace mdlGantroMain
