// Signing a visitor in: the visit dialog's save of a new visit with a new
// badge (VisitDataSave) on an SQLite data file, against the statements that
// save needs run by bare prepared QSqlQuery on the same file: BEGIN IMMEDIATE,
// the check that the visitor has no other open visit, the badge inserted with
// RETURNING and read back from its view, the badge's use counted, the visit
// inserted with RETURNING and read back from its view, COMMIT, the visit read
// once more. Both sides' statements are printed on stderr
// (GANTRO_BENCH_STATEMENTS=1 lists them).
// Each iteration signs in a visitor who is not in, as a desk does: between
// iterations, outside the timed part and on both sides alike, the visit it
// made is booked out again (its row removed) and the badge it made removed,
// so that the visitor's badges do not pile up from one iteration to the next
// (the open-visit check reads every badge of the visitor's).

#include "bench/BenchRatio.h"
#include "bench/StatementCount.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/visits/VisitAELogic.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "entities/mdlGantroEntities.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ado/Connection.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using namespace mdlGantroEntities;
using GantroVisits::VisitAELogic;

QString dataFile;
qint32 visitorId = 0, hostId = 0, companyId = 0;

// The window's part is not measured: a view that does nothing.
class QuietView : public GantroVisits::VisitAEView {
public:
    void UIRefresh() override {}
    void BadgeUILoad() override {}
    void ExpectedLeaveCompute() override {}
    bool SetSelectedVisType(const vb::Value&) override { return true; }
    void CompanySelectByID(qint32) override {}
    void CaptionSet(const QString&) override {}
    GantroVisits::VisitUIValues VisitUIValuesGet() const override { return {}; }
    bool MultiEntryChecked() const override { return false; }
    void MultiEntryVisibleSet(bool) override {}
    void ActionStripStyleSet(qint32) override {}
    void DialogHide() override {}
    void SnapshotEmpty() override {}
    void SnapshotLoadVisitor(qint32) override {}
    bool SnapshotHoldsPicture() const override { return false; }
    bool SnapshotStoredAsBitmapOnly(qint32) override { return false; }
    bool SnapshotStore(qint32) override { return true; }
    void SnapshotClearEnabledSet(bool) override {}
    bool PrintBadge(mdlWyADOUtils::ADOConnectionInfo&, qint32, qint32, bool) override { return false; }
};

bool createData()
{
    mdlGantroSchema::RegisterWithRecordsets();
    mdlWyBaseSQLUtils::SQLSetDefaultDialect(mdlWyBaseSQLUtils::SQLDialectEngine);
    {
        // An empty SQLite file for the schema to go into.
        const QString name = QStringLiteral("bench_create");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dataFile);
            if (!db.open())
                return false;
            QSqlQuery(QStringLiteral("PRAGMA user_version = 1"), db);
        }
        QSqlDatabase::removeDatabase(name);
    }
    auto c = std::make_shared<ado::Connection>();
    c->open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(dataFile));
    QString error;
    if (!mdlGantroSchema::CreateSchema(*c, &error))
        return false;
    c->execute(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Acme Ltd')"));
    c->execute(QStringLiteral("INSERT INTO Employees (EmpName, HomeSiteID) VALUES ('Pat Host', 1)"));
    c->execute(QStringLiteral("INSERT INTO Hosts (EmployeeID) SELECT MAX(EmployeeID) FROM Employees"));
    c->execute(QStringLiteral("INSERT INTO Visitors (VisitorName, CompanyID) SELECT 'Ann Smith', MAX(CompanyID) FROM Companies"));
    auto one = [&](const QString& sql) {
        ado::Recordset rs;
        rs.open(sql, c);
        return qint32(vb::CLng(rs.value(0)));
    };
    companyId = one(QStringLiteral("SELECT MAX(CompanyID) FROM Companies"));
    hostId = one(QStringLiteral("SELECT MAX(HostID) FROM Hosts"));
    visitorId = one(QStringLiteral("SELECT MAX(VisitorID) FROM Visitors"));
    return visitorId > 0;
}

// The reference: the save's statements by bare prepared queries on a
// connection of their own.
struct BareSignIn {
    QSqlDatabase db;
    QSqlQuery begin, commit, otherOpen, badge, badgeView, usage, visit, visitView, bookOut, dropBadge;

    bool prepare()
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_bare"));
        db.setDatabaseName(dataFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            return false;
        QSqlQuery(QStringLiteral("PRAGMA journal_mode=WAL"), db);
        for (QSqlQuery* q :
             {&begin, &commit, &otherOpen, &badge, &badgeView, &usage, &visit, &visitView, &bookOut, &dropBadge})
            *q = QSqlQuery(db);
        // The reads with the save's own select lists.
        return begin.prepare(QStringLiteral("BEGIN IMMEDIATE")) && commit.prepare(QStringLiteral("COMMIT"))
            && otherOpen.prepare(QStringLiteral(
                "SELECT V.VisitID FROM Visits AS V INNER JOIN Badges AS B ON V.BadgeID = B.BadgeID "
                "WHERE (B.VisitorID = ? AND V.VisitID <> ?) ORDER BY V.VisitID"))
            && badge.prepare(QStringLiteral(
                "INSERT INTO Badges (VisitorID, VTID, BadgePrinted, ValidFrom, IsExpired, ExpiresAt, ToBeExpired, "
                "UsageCount, Messages, BadgeSiteID, AlertOnOverStay, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) "
                "VALUES (?, ?, 0, ?, 0, ?, 0, 0, NULL, 1, 0, ?, ?, ?, ?) RETURNING BadgeID"))
            && badgeView.prepare(QStringLiteral(
                "SELECT BadgeID, VisitorID, VisitorName, EmployeeID, CompanyID, VTID, VTIndicator, VTName, "
                "BadgePrinted, ValidFrom, IsExpired, ExpiresAt, ToBeExpired, UsageCount, Messages, BadgeSiteID, "
                "AlertOnOverStay, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy FROM vwBadgeEntity WHERE (BadgeID=?)"))
            && visit.prepare(QStringLiteral(
                "INSERT INTO Visits (BadgeID, DateIn, TimeIn, AlertAt, LogoutAt, VisitSiteID, HostID, FuncID, "
                "VehicleReg, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) VALUES (?, ?, ?, NULL, NULL, 1, ?, NULL, "
                "NULL, ?, ?, ?, ?) RETURNING VisitID"))
            && visitView.prepare(QStringLiteral(
                "SELECT VisitID, BadgeID, VisitorID, VisitorName, VehicleReg, DateIn, TimeIn, HostID, FuncID, VTID, "
                "VTIndicator, VTName, CompanyID, VisitSiteID, AlertAt, LogoutAt, CreatedAt, CreatedBy, UpdatedAt, "
                "UpdatedBy FROM vwVisitsEntity WHERE (VisitID=?)"))
            && usage.prepare(QStringLiteral("UPDATE Badges SET UsageCount = UsageCount + 1 WHERE BadgeID = ?"))
            && bookOut.prepare(QStringLiteral("DELETE FROM Visits WHERE VisitID = ?"))
            && dropBadge.prepare(QStringLiteral("DELETE FROM Badges WHERE BadgeID = ?"));
    }

    static size_t readAll(QSqlQuery& q)
    {
        q.exec();
        const int n = q.record().count();
        std::vector<QVariant> row;
        while (q.next())
            for (int i = 0; i < n; ++i)
                row.push_back(q.value(i));
        q.finish();
        return row.size();
    }

    // The insert with its created and updated stamps bound last; the key
    // it returned.
    static QVariant insertStamped(QSqlQuery& q, const QString& now)
    {
        for (int i = 0; i < 2; ++i) {
            q.addBindValue(now);
            q.addBindValue(QStringLiteral("desk"));
        }
        q.exec();
        q.next();
        const QVariant key = q.value(0);
        q.finish();
        return key;
    }

    // One sign-in; the new visit's and badge's keys in the arguments.
    void once(QVariant& visitId, QVariant& badgeId)
    {
        const QString now = QStringLiteral("2026-12-17 10:30:00");
        begin.exec();
        // No other visit of the visitor's open: one visit per visitor.
        otherOpen.addBindValue(visitorId);
        otherOpen.addBindValue(0);
        readAll(otherOpen);
        badge.addBindValue(visitorId);
        badge.addBindValue(1);
        badge.addBindValue(QStringLiteral("2026-12-17 00:00:00"));
        badge.addBindValue(QStringLiteral("2026-12-17 23:59:59"));
        badgeId = insertStamped(badge, now);
        badgeView.addBindValue(badgeId);
        readAll(badgeView);
        // The badge's use is counted inside the transaction, before the
        // visit, as the save counts it: after the commit it would be a
        // second commit, and a second wait for the disk, that the save
        // does not make.
        usage.addBindValue(badgeId);
        usage.exec();
        visit.addBindValue(badgeId);
        visit.addBindValue(QStringLiteral("2026-12-17 00:00:00"));
        visit.addBindValue(QStringLiteral("1899-12-30 10:30:00"));
        visit.addBindValue(hostId);
        visitId = insertStamped(visit, now);
        visitView.addBindValue(visitId);
        readAll(visitView);
        commit.exec();
        visitView.addBindValue(visitId);
        benchmark::DoNotOptimize(readAll(visitView));
    }

    // The visit booked out and its badge removed: the visitor is not in and
    // has the badges they had before.
    QString undo(const QVariant& visitId, const QVariant& badgeId)
    {
        bookOut.addBindValue(visitId);
        dropBadge.addBindValue(badgeId);
        if (!bookOut.exec() || !dropBadge.exec())
            return QStringLiteral("the reference's visit could not be booked out again");
        return QString();
    }
};

std::unique_ptr<BareSignIn> bare;

void BM_BareSignInStatements(benchmark::State& state)
{
    for (auto _ : state) {
        QVariant visitId, badgeId;
        bare->once(visitId, badgeId);
        state.PauseTiming();
        const QString why = bare->undo(visitId, badgeId);
        if (!why.isEmpty()) {
            state.SkipWithError(why.toStdString().c_str());
            break;
        }
        state.ResumeTiming();
    }
}

// The visit dialog's logic on its own connection, and the new visit as the
// operator leaves it: company, visitor, host, visit type chosen, and a new
// badge for the day.
struct DeskSignIn {
    mdlWyADOUtils::ADOConnectionInfo conn;
    QuietView view;
    std::unique_ptr<VisitAELogic> logic;
    VisitEntity visit;
    BadgeEntity badge;
    VisitEntity loadedVisit;
    BadgeEntity loadedBadge;
    ui::PromptRecorder boxes; // a box would mean a failure: it must not wait for a click

    bool open()
    {
        conn = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile);
        if (!mdlWyADOUtils::WyADOConnectionIsOpen(conn))
            return false;
        logic = std::make_unique<VisitAELogic>(conn, view);
        logic->FormLoad(false);
        logic->setVisitID(vb::Value::null());
        visit = logic->WorkVisit;
        visit.Company.ID = vb::Value(companyId);
        visit.Visitor.ID = vb::Value(visitorId);
        visit.Host.ID = vb::Value(hostId);
        visit.VisitType.ID = vb::Value(1);
        visit.BadgeID = 0;
        badge = BadgeEntityInit();
        badge.Valid = true;
        badge.Visitor.ID = vb::Value(visitorId);
        badge.VisitType.ID = vb::Value(1);
        badge.BadgeSite.ID = vb::Value(1);
        badge.ValidFrom = vb::makeDate(2026, 12, 17);
        badge.ExpiresAt = vb::Value(vb::makeDate(2026, 12, 17, 23, 59, 59));
        loadedVisit = logic->LoadedVisit;
        loadedBadge = logic->LoadedBadge;
        return true;
    }

    // One save; the reason it failed, or empty.
    QString once()
    {
        logic->WorkVisit = visit;
        logic->WorkBadge = badge;
        logic->LoadedVisit = loadedVisit;
        logic->LoadedBadge = loadedBadge;
        logic->SnapshotPending = false;
        const bool saved = logic->VisitDataSave(conn);
        if (!saved)
            logic->SaveFailureShow(); // the box a desk would see, with the save's reason
        if (!saved || boxes.count() > 0)
            return QStringLiteral("the save failed: ")
                + (boxes.count() ? boxes.last().title + QStringLiteral(": ") + boxes.last().text
                                 : QStringLiteral("(no box)"));
        return QString();
    }

    // The visit booked out and its badge removed, as on the reference's side.
    QString undo()
    {
        try {
            conn.Connection->execute(QStringLiteral("DELETE FROM Visits WHERE VisitID = ?"),
                                     {vb::Value(logic->WorkVisit.VisitID)});
            conn.Connection->execute(QStringLiteral("DELETE FROM Badges WHERE BadgeID = ?"),
                                     {vb::Value(logic->WorkVisit.BadgeID)});
        } catch (const std::exception& e) {
            return QStringLiteral("the visit could not be booked out again: ") + QString::fromLocal8Bit(e.what());
        }
        return QString();
    }

    void close() { mdlWyADOUtils::WyADOConnectionClose(conn, false); }
};

std::unique_ptr<DeskSignIn> desk;

void BM_VisitDataSave(benchmark::State& state)
{
    for (auto _ : state) {
        QString why = desk->once();
        state.PauseTiming();
        if (why.isEmpty())
            why = desk->undo();
        if (!why.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            state.SkipWithError("the save failed");
            break;
        }
        state.ResumeTiming();
    }
}

// What each side sends per save, counted on a save made after a first one
// (which fills the caches of table shapes).
bool countStatements()
{
    QString why = desk->once();
    if (why.isEmpty())
        why = desk->undo();
    QVariant visitId, badgeId;
    bare->once(visitId, badgeId);
    if (why.isEmpty())
        why = bare->undo(visitId, badgeId);
    if (why.isEmpty()) {
        gantro_bench::StatementCounter saving(
            [](const QString& connection) { return connection != QLatin1String("bench_bare"); });
        why = desk->once();
        gantro_bench::printTally("visit_signin_save", "save", saving.stop(), "save");
    }
    if (why.isEmpty())
        why = desk->undo();
    if (why.isEmpty()) {
        gantro_bench::StatementCounter reference(
            [](const QString& connection) { return connection == QLatin1String("bench_bare"); });
        bare->once(visitId, badgeId);
        gantro_bench::printTally("visit_signin_save", "reference", reference.stop(), "save");
        why = bare->undo(visitId, badgeId);
    }
    if (!why.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(why));
    return why.isEmpty();
}

BENCHMARK(BM_BareSignInStatements)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_VisitDataSave)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    dataFile = dir.filePath(QStringLiteral("GantroDAT.MDB"));
    ui::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 17), QTime(10, 30, 0)));
    mdlGantroCommon::CurrentSiteID = 1;
    // The operator was accepted when the program started.
    mdlGantroCommon::CurrentUserSecurity = mdlGantroEntities::EmpSecurityEntityInit();
    mdlGantroCommon::CurrentUserSecurity.Valid = true;
    mdlGantroCommon::CurrentUserSecurity.Loaded = true;
    mdlGantroCommon::CurrentUserSecurity.EmployeeID = 1;
    mdlGantroCommon::CurrentUserSecurity.SecLevel = 90;
    if (!createData())
        return 1;
    bare = std::make_unique<BareSignIn>();
    desk = std::make_unique<DeskSignIn>();
    if (!bare->prepare() || !desk->open() || !countStatements())
        return 1;
    const int status = gantro_bench::runAndReport(
        argc, argv, {{"visit_signin_save", "BM_VisitDataSave/repeats:5", "BM_BareSignInStatements/repeats:5", 1.5}});
    desk->close();
    desk.reset();
    bare.reset();
    QSqlDatabase::removeDatabase(QStringLiteral("bench_bare"));
    return status;
}
