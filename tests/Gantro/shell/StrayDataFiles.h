#pragma once
// SQLite files a desk may find at a data file's name that hold no rights it
// can read: another program's database, and a data file whose rights table
// a disk error damaged. Both are left in rollback-journal mode, so that any
// write of an open (the switch to WAL) changes their bytes.

#include <QFile>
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

} // namespace strayfiles
