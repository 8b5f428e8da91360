#pragma once
// SQLite files a desk may find at a data file's name that hold no rights it
// can read: another program's database, and a data file whose rights table
// a disk error damaged. Both are left in rollback-journal mode, so that any
// write of an open (the switch to WAL) changes their bytes.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>

#include <functional>

namespace strayfiles {

// Runs work on a connection of its own to the SQLite file at path.
inline bool onSqliteFile(const QString& path, const std::function<bool(QSqlQuery&)>& work)
{
    const QString name = QStringLiteral("stray_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = work(q);
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Switches the SQLite file at path (no connection open on it) to
// rollback-journal mode.
inline bool rollbackJournalMode(const QString& path)
{
    return onSqliteFile(path, [](QSqlQuery& q) { return q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && q.next(); });
}

// Another program's SQLite database at path: a table of notes.
inline bool makeForeignFile(const QString& path)
{
    return onSqliteFile(path, [](QSqlQuery& q) {
        return q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"))
            && q.exec(QStringLiteral("CREATE TABLE Notes (NoteID INTEGER PRIMARY KEY, Body TEXT)"))
            && q.exec(QStringLiteral("INSERT INTO Notes (Body) VALUES ('not a reception desk')"));
    });
}

// Damages the rights table of the SQLite data file at path (no connection
// open on it): the table's first page overwritten, as a disk error would. The
// file still opens; reading the rights fails ("malformed").
inline bool damageRightsTable(const QString& path)
{
    qint64 root = 0, pageSize = 0;
    if (!rollbackJournalMode(path)
        || !onSqliteFile(path, [&](QSqlQuery& q) {
               if (!q.exec(QStringLiteral("PRAGMA page_size")) || !q.next())
                   return false;
               pageSize = q.value(0).toLongLong();
               if (!q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'EmployeeSecurity'")) || !q.next())
                   return false;
               root = q.value(0).toLongLong();
               return true;
           })
        || root < 2 || pageSize <= 0)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek((root - 1) * pageSize))
        return false;
    return f.write(QByteArray(int(pageSize), '\xa5')) == pageSize;
}

// The two kinds, each in a folder of its own under a scratch folder, with
// what the engine says when the rights are read.
struct StrayCase {
    const char* what;
    const char* folder;
    bool foreign;
    const char* engineSays;
};
inline const StrayCase kStrayCases[] = {
    {"another program's SQLite file", "/Foreign/", true, "no such table"},
    {"a data file with its rights table damaged", "/Damaged/", false, "malformed"},
};

// Makes the case's data folder (its file and picture folder); a damaged data
// file is first made whole by makeDataFolder (the fixture's maker of another
// installation's folder).
inline bool makeStrayFolder(const StrayCase& c, const QString& folder,
                            const std::function<void(const QString&)>& makeDataFolder)
{
    const QString file = folder + QStringLiteral("GantroDAT.MDB");
    if (c.foreign)
        return QDir().mkpath(folder + QStringLiteral("Cache.PIC")) && makeForeignFile(file);
    makeDataFolder(folder);
    return damageRightsTable(file);
}

// Another account's data file, in its private folder (mode 0700) under
// base: made whole by makeDataFolder, and on SQLite left in rollback-journal
// mode. Its path, or "" when it could not be made.
inline QString makePrivateDataFile(const QString& base, bool sqlite,
                                   const std::function<void(const QString&)>& makeDataFolder)
{
    const QString folder = base + QStringLiteral("/private");
    makeDataFolder(folder);
    const QString file = folder + QStringLiteral("/GantroDAT.MDB");
    if (!QFile::exists(file) || (sqlite && !rollbackJournalMode(file))
        || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return file;
}

// Where a link planted at a data file's name points: another account's data
// file, or a name in its folder where nothing is (dangling).
inline QString linkTarget(const QString& privateFile, bool dangling)
{
    return dangling ? QFileInfo(privateFile).path() + QStringLiteral("/gone.MDB") : privateFile;
}

} // namespace strayfiles
