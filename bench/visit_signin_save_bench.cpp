// Signing a visitor in: the visit dialog's save of a new visit with a new
// badge (VisitDataSave) on an SQLite data file, against the statements that
// save needs run by bare prepared QSqlQuery on the same file: BEGIN IMMEDIATE,
// the badge inserted with RETURNING and read back from its view, the badge's
// use counted, the visit inserted with RETURNING and read back from its view,
// COMMIT, the visit read once more.
// Each iteration signs in a visitor who is not in, as a desk does: the visit
// it made is booked out again (its row removed) between iterations, outside
// the timed part, on both sides alike.

#include "bench/BenchRatio.h"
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

void BM_BareSignInStatements(benchmark::State& state)
{
    const QString name = QStringLiteral("bench_bare");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dataFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        db.open();
        QSqlQuery(QStringLiteral("PRAGMA journal_mode=WAL"), db);
        QSqlQuery begin(db), commit(db), badge(db), badgeView(db), visit(db), visitView(db), usage(db);
        begin.prepare(QStringLiteral("BEGIN IMMEDIATE"));
        commit.prepare(QStringLiteral("COMMIT"));
        badge.prepare(QStringLiteral(
            "INSERT INTO Badges (VisitorID, VTID, BadgePrinted, ValidFrom, IsExpired, ExpiresAt, ToBeExpired, "
            "UsageCount, Messages, BadgeSiteID, AlertOnOverStay, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) "
            "VALUES (?, ?, 0, ?, 0, ?, 0, 0, NULL, 1, 0, ?, ?, ?, ?) RETURNING BadgeID"));
        badgeView.prepare(QStringLiteral("SELECT * FROM vwBadgeEntity WHERE (BadgeID=?)"));
        visit.prepare(QStringLiteral(
            "INSERT INTO Visits (BadgeID, DateIn, TimeIn, AlertAt, LogoutAt, VisitSiteID, HostID, FuncID, VehicleReg, "
            "CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) VALUES (?, ?, ?, NULL, NULL, 1, ?, NULL, NULL, ?, ?, ?, ?) "
            "RETURNING VisitID"));
        visitView.prepare(QStringLiteral("SELECT * FROM vwVisitsEntity WHERE (VisitID=?)"));
        usage.prepare(QStringLiteral("UPDATE Badges SET UsageCount = UsageCount + 1 WHERE BadgeID = ?"));
        QSqlQuery bookOut(db);
        bookOut.prepare(QStringLiteral("DELETE FROM Visits WHERE VisitID = ?"));
        const QString now = QStringLiteral("2026-12-17 10:30:00");
        auto readAll = [](QSqlQuery& q) {
            q.exec();
            const int n = q.record().count();
            std::vector<QVariant> row;
            while (q.next())
                for (int i = 0; i < n; ++i)
                    row.push_back(q.value(i));
            q.finish();
            return row.size();
        };
        for (auto _ : state) {
            begin.exec();
            badge.addBindValue(visitorId);
            badge.addBindValue(1);
            badge.addBindValue(QStringLiteral("2026-12-17 00:00:00"));
            badge.addBindValue(QStringLiteral("2026-12-17 23:59:59"));
            for (int i = 0; i < 2; ++i) {
                badge.addBindValue(now);
                badge.addBindValue(QStringLiteral("desk"));
            }
            badge.exec();
            badge.next();
            const QVariant badgeId = badge.value(0);
            badge.finish();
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
            for (int i = 0; i < 2; ++i) {
                visit.addBindValue(now);
                visit.addBindValue(QStringLiteral("desk"));
            }
            visit.exec();
            visit.next();
            const QVariant visitId = visit.value(0);
            visit.finish();
            visitView.addBindValue(visitId);
            readAll(visitView);
            commit.exec();
            visitView.addBindValue(visitId);
            benchmark::DoNotOptimize(readAll(visitView));
            state.PauseTiming();
            bookOut.addBindValue(visitId);
            if (!bookOut.exec()) {
                state.SkipWithError("the visit could not be booked out again");
                break;
            }
            state.ResumeTiming();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

void BM_VisitDataSave(benchmark::State& state)
{
    mdlWyADOUtils::ADOConnectionInfo conn = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile);
    if (!mdlWyADOUtils::WyADOConnectionIsOpen(conn)) {
        state.SkipWithError("the data file did not open");
        return;
    }
    QuietView view;
    VisitAELogic logic(conn, view);
    logic.FormLoad(false);
    logic.setVisitID(vb::Value::null());
    // The new visit as the operator leaves it: company, visitor, host, visit
    // type chosen, and a new badge for the day.
    VisitEntity visit = logic.WorkVisit;
    visit.Company.ID = vb::Value(companyId);
    visit.Visitor.ID = vb::Value(visitorId);
    visit.Host.ID = vb::Value(hostId);
    visit.VisitType.ID = vb::Value(1);
    visit.BadgeID = 0;
    BadgeEntity badge = BadgeEntityInit();
    badge.Valid = true;
    badge.Visitor.ID = vb::Value(visitorId);
    badge.VisitType.ID = vb::Value(1);
    badge.BadgeSite.ID = vb::Value(1);
    badge.ValidFrom = vb::makeDate(2026, 12, 17);
    badge.ExpiresAt = vb::Value(vb::makeDate(2026, 12, 17, 23, 59, 59));
    const VisitEntity loadedVisit = logic.LoadedVisit;
    const BadgeEntity loadedBadge = logic.LoadedBadge;
    ui::PromptRecorder boxes; // a box would mean a failure: it must not wait for a click
    for (auto _ : state) {
        logic.WorkVisit = visit;
        logic.WorkBadge = badge;
        logic.LoadedVisit = loadedVisit;
        logic.LoadedBadge = loadedBadge;
        logic.SnapshotPending = false;
        const bool saved = logic.VisitDataSave(conn);
        if (!saved)
            logic.SaveFailureShow(); // the box a desk would see, with the save's reason
        if (!saved || boxes.count() > 0) {
            std::fprintf(stderr, "the save failed: %s\n",
                         boxes.count() ? qPrintable(boxes.last().title + QStringLiteral(": ") + boxes.last().text)
                                       : "(no box)");
            state.SkipWithError("the save failed");
            break;
        }
        state.PauseTiming();
        // Booked out again: the next iteration signs in a visitor who is not in.
        try {
            conn.Connection->execute(QStringLiteral("DELETE FROM Visits WHERE VisitID = %1").arg(logic.WorkVisit.VisitID));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the visit could not be booked out again: %s\n", e.what());
            state.SkipWithError("the visit could not be booked out again");
            break;
        }
        state.ResumeTiming();
    }
    mdlWyADOUtils::WyADOConnectionClose(conn, false);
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
    return gantro_bench::runAndReport(
        argc, argv, {{"visit_signin_save", "BM_VisitDataSave/repeats:5", "BM_BareSignInStatements/repeats:5", 1.5}});
}
