#include "DI/WYLUtils/WylSettingsStore.h"

#include "platform/vb/Conversions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QStandardPaths>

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
    const QFileInfo info(file);
    if (!info.dir().exists()) {
        if (!create || !WylIni::makeSharedFolder(info.absolutePath()))
            return false;
    }
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(5000))
        return false;

    WylIni::Document doc(true);
    if (QFileInfo::exists(file)) {
        std::optional<WylIni::Document> read = WylIni::Document::load(file, true);
        if (!read)
            return false;
        doc = std::move(*read);
    } else if (!create) {
        return false;
    }
    if (!change(doc))
        return false;
    return doc.save(file, false);
}

bool removeFile(const QString& file)
{
    if (!QFileInfo::exists(file))
        return false;
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(5000))
        return false;
    return QFile::remove(file);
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
