#include "Gantro/common/GantroDataFile.h"

#include "Gantro/common/GantroOperator.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseFileUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/ado/Connection.h"

#include <QFile>

#include <exception>
#include <sys/stat.h>

namespace mdlGantroCommon {

using namespace mdlWyADOUtils;

QString DataFileName()
{
    return QStringLiteral("GantroDAT.MDB");
}

DataFileEntry DataFileEntryIn(const QString& folder)
{
    // Only a look: the open itself refuses a link however it got there.
    struct stat st{};
    const QByteArray path = QFile::encodeName(mdlWyBaseFileUtils::FileAddBackslash(folder) + DataFileName());
    if (::lstat(path.constData(), &st) != 0)
        return DataFileEntry::None;
    if (S_ISLNK(st.st_mode))
        return DataFileEntry::Link;
    return S_ISREG(st.st_mode) ? DataFileEntry::File : DataFileEntry::Other;
}

void MainDBConnectionReset(ADOConnectionInfo& connection)
{
    WyADOConnectionClose(connection, false);
    connection = WyADOConnectionEmpty();
}

bool MainDBConnectionLost(const ADOConnectionInfo& connection)
{
    return connection.Connection && !WyADOConnectionIsOpen(connection);
}

bool MainDBOpen(ADOConnectionInfo& connection, bool reset, const vb::Value& path, OpenFailureReport report,
                DataFileAccess access)
{
    // Inside a transaction the connection is never replaced: a new one would
    // carry the transaction's remaining statements, each committed on its own,
    // while what came before them went with the old one. The transaction's
    // owner fails it whole and rolls back; the next operation opens again.
    if (connection.TransactionDepth > 0 && (reset || !WyADOConnectionIsOpen(connection))) {
        mdlWyBaseErrorReport::ErrReport(
            vb::RuntimeError(ado::adErrObjectClosed,
                             QStringLiteral("The data connection was lost inside a transaction; "
                                            "it is opened again once the transaction has been rolled back."),
                             QStringLiteral("Gantro")),
            QStringLiteral("MainDBOpen"), vb::Value::missing(), vb::Value(false), true);
        return false;
    }
    if (reset)
        MainDBConnectionReset(connection);
    if (!WyADOConnectionIsOpen(connection)) {
        QString file;
        try {
            file = path.isMissing() ? QString() : mdlWyBaseStringUtils::StrFromVar(path);
        } catch (const std::exception&) {
            file.clear(); // a path that is no text: the stored folder's file
        }
        // A connection that was open and is not any more (the server went
        // away) is opened again from a clean record.
        if (MainDBConnectionLost(connection))
            MainDBConnectionReset(connection);
        if (file.isEmpty())
            file = mdlWyBaseFileUtils::FileAddBackslash(SettingsDataPathGet()) + DataFileName();
        // A password file that others can read is refused by the reader: the
        // operator is told why, and no open is tried with a password that has
        // leaked. The start-up ends quietly after a failed open, so the box
        // here is the only word the operator gets.
        bool havePassword = false;
        vb::Value password = vb::Value::null();
        try {
            password = ado::installationDatabasePassword();
            havePassword = true;
        } catch (const std::exception&) {
            if (report != OpenFailureReport::Quiet)
                mdlWyBaseErrorReport::ErrReport(ErrTrap::currentError(), QStringLiteral("MainDBOpen"),
                                                vb::Value::missing(), vb::Value::missing(),
                                                report != OpenFailureReport::Box);
        }
        if (havePassword) {
            vb::RuntimeError failure;
            connection = WyADOConnectionOpenJet(file, vb::Value::missing(), vb::Value::missing(),
                                                password.isNull() ? vb::Value::missing() : password,
                                                report == OpenFailureReport::Box, &failure,
                                                access == DataFileAccess::ReadOnly);
            // The box (when shown) is the operator's word; the log keeps the
            // keeper's, whoever was there to see it.
            // The engine's words go with it (a link refused, a file that is
            // no database): the log line has no other place for them.
            if (!WyADOConnectionIsOpen(connection) && report != OpenFailureReport::Quiet)
                mdlWyBaseErrorReport::ErrReport(failure, QStringLiteral("MainDBOpen"),
                                                vb::Value(QStringLiteral("Doing=") + failure.description),
                                                vb::Value(false), true);
        } else {
            MainDBConnectionReset(connection);
        }
    }
    const bool open = WyADOConnectionIsOpen(connection);
    // The operator is established only on an open file: the rights cannot be
    // read from a closed one, and a rule that finds nothing must grant nothing.
    if (open)
        GantvoLoadUserDetails(connection, CurrentOperatorId(), true, true);
    return open;
}

bool MainDBReady(ADOConnectionInfo& connection, OpenFailureReport report)
{
    return WyADOConnectionIsOpen(connection) || MainDBOpen(connection, false, vb::Value::missing(), report);
}

} // namespace mdlGantroCommon
