#include "DI/WYLUtils/WylSettingsStore.h"

#include "DI/WYLUtils/mdlWylErrorReport.h"
#include "platform/os/NoFollowFolder.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>

namespace WylSettingsStore {

namespace {

QMutex rootMutex;
QString machineRootOverride;
QString userRootOverride;

const QString kIni = QStringLiteral(".ini");

bool isMachine(qint32 hive)
{
    return hive == 1;
}

// Empty and missing count as an empty text here; Null is the caller's test.
QString textOf(const vb::Value& v)
{
    if (v.isEmpty() || v.isMissing())
        return QString();
    return vb::CStr(v);
}

bool usableAppName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

// The folder of a settings file as the root (the keeper's, followed as
// given) and the levels below it, which every account of the machine may
// write in and which are therefore opened without following a link.
void splitFolder(const QString& file, QString& base, QStringList& levels)
{
    const QString folder = QFileInfo(file).absolutePath();
    const QFileInfo info(folder);
    if (info.fileName() == QLatin1String(kRootKeyName)) {
        base = info.absolutePath();
        levels = QStringList{info.fileName()};
    } else {
        base = folder;
        levels.clear();
    }
}

// A link where a settings file or its folder should be was planted by some
// account of the machine: nothing is written through it, and the keeper
// learns which file was refused from the event log.
// The settings file's lock, waited for up to five seconds. QLockFile's own
// wait doubles its pause each time (to 3.2 s by the sixth), so a writer among
// several busy ones would look only seven times in those seconds and could
// miss every moment the lock was free; this one looks every 10 ms.
bool lockSettingsFile(QLockFile& lock)
{
    const QDeadlineTimer deadline(5000);
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

bool refused(const QString& file, int error)
{
    if (error == ELOOP)
        mdlWylErrorReport::ErrReport(
            vb::RuntimeError(vb::errPathFileAccess,
                             QStringLiteral("The settings file '%1' or its folder is a symbolic link; the settings "
                                            "were not written.")
                                 .arg(file),
                             QStringLiteral("WyUtils20")),
            QStringLiteral("Settings Store"));
    return false;
}

} // namespace

QString rootFolder(qint32 hive)
{
    {
        QMutexLocker lock(&rootMutex);
        const QString& over = isMachine(hive) ? machineRootOverride : userRootOverride;
        if (!over.isEmpty())
            return over;
    }
    const QByteArray env = qgetenv(isMachine(hive) ? "WYNDLE_MACHINE_SETTINGS" : "WYNDLE_USER_SETTINGS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    if (isMachine(hive))
        return QStringLiteral("/var/lib/wyndle");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

void setRootFolder(qint32 hive, const QString& folder)
{
    QMutexLocker lock(&rootMutex);
    (isMachine(hive) ? machineRootOverride : userRootOverride) = folder;
}

QString applicationFile(const QString& appName, qint32 hive)
{
    if (appName.isEmpty() || !usableAppName(appName))
        return QString();
    const QDir dir(rootFolder(hive) + QLatin1Char('/') + QLatin1String(kRootKeyName));
    const QString wanted = appName + kIni;
    if (dir.exists()) {
        QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& name : std::as_const(names))
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                return dir.filePath(name);
    }
    return dir.filePath(wanted);
}

Key keyOf(const vb::Value& appName, const vb::Value& section, qint32 hive)
{
    Key key;
    if (appName.isNull()) {
        key.valid = true;
        key.file = rootFolder(hive) + QLatin1Char('/') + QLatin1String(kRootKeyName) + kIni;
        return key;
    }
    QString app = textOf(appName);
    if (app.isEmpty())
        app = QStringLiteral("GenericApp");
    key.file = applicationFile(app, hive);
    key.valid = !key.file.isEmpty();
    if (!section.isNull()) {
        const QString s = textOf(section);
        if (!s.isEmpty())
            key.section = s;
    }
    return key;
}

QString valueName(const QString& key)
{
    return key == QLatin1String("*") ? QString() : key;
}

std::optional<WylIni::Document> read(const QString& file)
{
    return WylIni::Document::load(file, true);
}

bool modify(const QString& file, bool create, const std::function<bool(WylIni::Document&)>& change)
{
    QString base;
    QStringList levels;
    splitFolder(file, base, levels);
    if (!QFileInfo::exists(base) && (!create || !WylIni::makeSharedFolder(base)))
        return false;
    os::NoFollowFolder folder;
    if (!folder.open(base, levels, create, WylIni::kNewFolderMode))
        return refused(file, folder.error());
    const QString name = QFileInfo(file).fileName();
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lockSettingsFile(lock))
        return false;

    WylIni::Document doc(true);
    switch (folder.entry(name)) {
    case os::NoFollowFolder::Entry::None:
        if (!create)
            return false;
        break;
    case os::NoFollowFolder::Entry::File:
        if (!folder.read(name, [&](QIODevice& in) {
                // A short read would write back a file that lost its tail.
                const QByteArray bytes = in.readAll();
                if (bytes.size() != in.size())
                    return false;
                doc = WylIni::Document::parse(bytes, true);
                return true;
            }))
            return refused(file, folder.error());
        break;
    case os::NoFollowFolder::Entry::Link:
        return refused(file, ELOOP);
    default:
        return false;
    }
    if (!change(doc))
        return false;
    const QByteArray bytes = doc.serialize();
    if (!folder.replace(name, [&](QIODevice& out) { return out.write(bytes) == bytes.size(); }, WylIni::kNewFileMode))
        return refused(file, folder.error());
    return true;
}

bool removeFile(const QString& file)
{
    QString base;
    QStringList levels;
    splitFolder(file, base, levels);
    os::NoFollowFolder folder;
    if (!folder.open(base, levels))
        return false;
    const QString name = QFileInfo(file).fileName();
    if (folder.entry(name) == os::NoFollowFolder::Entry::None)
        return false;
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lockSettingsFile(lock))
        return false;
    // A link of that name goes itself, never what it points to.
    return folder.remove(name);
}

QString encodeValue(const QString& value)
{
    bool quote = value != value.trimmed() || value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''));
    for (const QChar ch : value)
        if (ch.unicode() < 0x20)
            quote = true;
    if (!quote)
        return value;
    // Inside the quotes only what would break the line or the quotes is
    // percent-encoded; backslashes stay as they are (Windows paths).
    QString out = QStringLiteral("\"");
    for (const QChar ch : value) {
        if (ch.unicode() < 0x20 || ch == QLatin1Char('%') || ch == QLatin1Char('"'))
            out += QLatin1Char('%') + QStringLiteral("%1").arg(ch.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += ch;
    }
    return out + QLatin1Char('"');
}

QString decodeValue(const QString& stored)
{
    if (stored.size() < 2 || !stored.startsWith(QLatin1Char('"')) || !stored.endsWith(QLatin1Char('"')))
        return stored;
    return WylIni::Document::decodeName(stored.mid(1, stored.size() - 2));
}

} // namespace WylSettingsStore
