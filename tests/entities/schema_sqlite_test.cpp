// The schema on SQLite, through the driver directly: every table and view is
// created, each view delivers the columns its readers ask for, and names sort
// and match without regard to case.

#include "entities/mdlGantroSchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mdlGantroSchema;

namespace {

// Every test gets a new fixture object and with it a new folder and data file, so keys start
// afresh and no test sees another's rows.
class SchemaOnSQLite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The connection is registered under a name of its own, and TearDown must remove it under
        // the same name.
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schema_test"));
        db.setDatabaseName(dir.filePath(QStringLiteral("GantroDAT.MDB")));
        ASSERT_TRUE(db.open());
        // The schema comes before the seed, whose rows need the tables. A statement that fails
        // ends SetUp at once, and the test body is then not run.
        for (const QString& s : SchemaStatements(Engine::SQLite) + SeedStatements(Engine::SQLite)) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << "\n" << q.lastError().text().toStdString();
        }
    }
    void TearDown() override
    {
        db.close();
        // The member must let go of the connection before it is removed, or Qt warns that the
        // connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("schema_test"));
    }
    QStringList columnsOf(const QString& view)
    {
        QSqlQuery q(db);
        // The condition is never true, so no row is read, yet the result still describes its
        // columns. This works on empty tables too.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 WHERE 0=1").arg(view))) << q.lastError().text().toStdString();
        QStringList cols;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            cols << r.fieldName(i);
        return cols;
    }
    // For statements that must succeed. The assertion leaves only this helper, so a failure is
    // recorded but the calling test goes on.
    void exec(const QString& s)
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(s)) << s.toStdString() << "\n" << q.lastError().text().toStdString();
    }
    // Gives the first column of every row in the order delivered. A statement that fails is
    // recorded and gives an empty list.
    QStringList strings(const QString& s)
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(s)) << q.lastError().text().toStdString();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Declared before db and so destroyed after it: the folder is deleted only once the database
    // handle is gone.
    QTemporaryDir dir;
    QSqlDatabase db;
};

// The columns are one text, parted by single blanks, which the test splits. Where an entry runs
// over several literals, each piece but the last must end in a blank, or two names would grow
// together.
struct ViewColumns {
    const char* view;
    const char* columns;
};

// What the readers of each view ask for.
const ViewColumns kExpected[] = {
    {"vwBadgeEntity", "BadgeID VisitorID VisitorName EmployeeID CompanyID VTID VTIndicator VTName BadgePrinted ValidFrom "
                      "IsExpired ExpiresAt ToBeExpired UsageCount Messages BadgeSiteID AlertOnOverStay CreatedAt CreatedBy "
                      "UpdatedAt UpdatedBy"},
    {"vwVisitsEntity", "VisitID BadgeID VisitorID VisitorName VehicleReg DateIn TimeIn HostID FuncID VTID VTIndicator "
                       "VTName CompanyID VisitSiteID AlertAt LogoutAt CreatedAt CreatedBy UpdatedAt UpdatedBy"},
    {"vwHistoricEntity", "HistoricID VisitID BadgeID VisitorID VisitorName VehicleReg DateIn TimeIn DateOut TimeOut "
                         "AdminBookOut BookoutMode HostID FuncID CompanyID VTID VTIndicator VTName VisitSiteID CreatedAt"},
    {"vwBookingsEntity", "BookingID BadgeID VisitorID VisitorName BookedDate BookedTime HostID FuncID VTID VTIndicator "
                         "VTName CompanyID BookedSiteID CreatedAt UpdatedBy"},
    {"vwCompanyEntity", "CompanyID CompanyName CompAddr1 CompAddr2 CompAddr3 CompPostCode CompCounty CompCountry CompTel "
                        "CompFax CompWWW CompUser1 CompUser2 CompUser3 CompUser4 CompUser5 CreatedAt"},
    {"vwHostEntity", "HostID HostName EmployeeID EmpName HomeSiteID SiteName Dept TeleExt CreatedAt"},
    {"vwEmployeeEntity", "EmployeeID EmpName Dept TeleExt PAName PATeleExt EmpMob EmpClass ExpectedFinishDate HomeSiteID "
                         "HomeSiteName HrsInBldPerDay EmpAutoLogout CreatedAt"},
    {"vwVisitorEntity", "VisitorID CompanyID CompanyName VisitorName EmployeeID VisAddr1 VisAddr2 VisAddr3 VisPostCode "
                        "VisCounty VisCountry VisTel VisFax VisMob VisEmail SpecialNeeds IsBarred BarredAt BarredBy CreatedAt"},
    {"vwCompanies", "CompanyID CompanyName"},
    {"vwHosts", "HostID HostName EmpClass Dept SiteName TeleExt PAName PATeleExt ExpectedFinishDate"},
    {"vwVisitorsByCompany", "VisitorID VisitorName IsBarred SpecialNeeds CompanyID"},
    {"vwVisitTypes", "VTID VTIndicator VTName IsEmployee MaxBadgeDuration"},
    {"vwFunctions", "FuncID FunctionName"},
    {"vwVisitsCurrent", "VisitID VTIndicator VisitorName CompanyID CompanyName VehicleReg HostID HostName FuncID "
                        "FunctionName DateIn TimeIn IsEmployee EmployeeID Messages SpecialNeeds VisitSiteID VisitSiteName "
                        "AlertAt LogoutAt"},
    {"vwVisitsFuture", "BookingID BadgeID VTIndicator VisitorName CompanyID CompanyName HostID HostName BookedDate "
                       "BookedTime CreatedAt BadgePrinted IsEmployee EmployeeID Messages SpecialNeeds BookedSiteID "
                       "BookedSiteName FuncID FunctionName CreatedBy"},
    {"vwVisitsHistory", "HistoricID VTIndicator VisitorName CompanyID CompanyName HostID HostName FuncID FunctionName "
                        "DateIn TimeIn DateOut TimeOut BookoutMode IsEmployee EmployeeID VisitSiteID VisitSiteName"},
    {"vwVisitsBadges", "BadgeID VisitorID VisitorName IsEmployee EmployeeID VTID VTIndicator CompanyID CompanyName "
                       "BadgePrinted BadgeSiteID BadgeSiteName AlertOnOverStay Messages SpecialNeeds ValidFrom ToBeExpired "
                       "ExpiresAt IsExpired"},
    {"vwVisitsLogoutCheck", "VisitID BadgeID VisitorID EmployeeID DateIn TimeIn AlertAt LogoutAt HrsInBldPerDay "
                            "EmpAutoLogout"},
    {"vwBadge", "BadgeID VisitorID VisitorName CompanyName DateIn HostID HostName FuncID FunctionName VTID VTIndicator "
                "VTName IsEmployee ValidFrom ExpiresAt VisitID"},
    {"vwBadgeByBooking", "BadgeID VisitorID VisitorName CompanyName DateIn HostID HostName FuncID FunctionName VTID "
                         "VTIndicator VTName IsEmployee ValidFrom ExpiresAt BookingID"},
};

} // namespace

TEST_F(SchemaOnSQLite, EveryViewDeliversTheColumnsItsReadersAskFor)
{
    // Matches the number of entries in kExpected, so a view added to the schema fails here until
    // its columns are listed too.
    ASSERT_EQ(ViewNames().size(), 20);
    for (const auto& e : kExpected) {
        const QStringList have = columnsOf(QLatin1String(e.view));
        // Columns beyond those listed are allowed; only a missing one, or one spelt in another
        // case, fails.
        for (const QString& col : QString::fromLatin1(e.columns).split(QLatin1Char(' '))) {
            EXPECT_TRUE(have.contains(col, Qt::CaseSensitive)) << e.view << " lacks " << col.toStdString();
        }
    }
}

TEST_F(SchemaOnSQLite, ViewTextsKeepTheShapeTheUpgradeRewrites)
{
    for (const QString& v : ViewNames())
        EXPECT_TRUE(ViewSelect(v, Engine::SQLite).contains(QLatin1String("\r\nFROM "))) << v.toStdString();
    // These three are split at their first "From", whatever follows it.
    for (const QString& v : {QStringLiteral("vwVisitsEntity"), QStringLiteral("vwVisitsCurrent"), QStringLiteral("vwVisitsFuture")}) {
        const QString text = ViewSelect(v, Engine::SQLite);
        // The 2 steps over the carriage return and line feed, so both positions must be that of
        // the F in the FROM clause. A column such as ValidFrom in the select list would be found
        // earlier and the text would be split in the wrong place.
        EXPECT_EQ(text.indexOf(QLatin1String("from"), 0, Qt::CaseInsensitive), text.indexOf(QLatin1String("\r\nFROM")) + 2)
            << v.toStdString();
    }
    // The alias BK is part of the shape to be kept, so renaming it in the view is not a free
    // choice.
    EXPECT_TRUE(ViewSelect(QStringLiteral("vwVisitsFuture"), Engine::SQLite).contains(QLatin1String("Bookings AS BK")));
}

TEST_F(SchemaOnSQLite, NamesSortAndMatchWithoutRegardToCase)
{
    // Chosen so that plain character order shows: with capitals first it would give ACME Ltd,
    // Zebra, apple.
    exec(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Zebra'), ('apple'), ('ACME Ltd')"));
    // Keys above 1 leave out the company that the seed brings.
    EXPECT_EQ(strings(QStringLiteral("SELECT CompanyName FROM vwCompanies WHERE CompanyID > 1 ORDER BY CompanyName")),
              (QStringList{QStringLiteral("ACME Ltd"), QStringLiteral("apple"), QStringLiteral("Zebra")}));
    EXPECT_EQ(strings(QStringLiteral("SELECT CompanyName FROM vwCompanies WHERE CompanyName LIKE 'acme%'")),
              QStringList{QStringLiteral("ACME Ltd")});
    // SQLite's LIKE ignores the case of ASCII letters by default, but "=" does so only through the
    // collation of the column, which this line tests on the table itself.
    EXPECT_EQ(strings(QStringLiteral("SELECT CompanyName FROM Companies WHERE CompanyName = 'ZEBRA'")),
              QStringList{QStringLiteral("Zebra")});
    // Computed and joined name columns of the views compare the same way.
    exec(QStringLiteral("INSERT INTO Employees (EmployeeID, EmpName, HomeSiteID) VALUES (7, 'Smith', 1)"));
    // The host points at employee 7, whose key was given outright above. The view takes the host's
    // name from that employee, so the collation has to carry over through the join.
    exec(QStringLiteral("INSERT INTO Hosts (EmployeeID) VALUES (7)"));
    EXPECT_EQ(strings(QStringLiteral("SELECT HostName FROM vwHosts WHERE HostName = 'SMITH'")), QStringList{QStringLiteral("Smith")});
}

TEST_F(SchemaOnSQLite, UniqueRulesRefuseASecondRowButLetSeveralNullsThrough)
{
    exec(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Acme')"));
    QSqlQuery q(db);
    // The name differs from Acme only in case and must still count as a duplicate.
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('ACME')")));
    // NULLs count as different from each other in a unique index, so any number of employees may
    // have no login.
    exec(QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin) VALUES (1, NULL), (2, NULL), (3, 'jbloggs')"));
    // Employee 4 is new, so only the login can clash with the row of employee 3.
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin) VALUES (4, 'JBloggs')")));
    exec(QStringLiteral("INSERT INTO Hosts (EmployeeID) VALUES (5)"));
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO Hosts (EmployeeID) VALUES (5)")));
}

TEST_F(SchemaOnSQLite, KeysOfCommittedRowsAreNeverGivenBack)
{
    exec(QStringLiteral("INSERT INTO Badges (VisitorID) VALUES (1)"));
    exec(QStringLiteral("INSERT INTO Badges (VisitorID) VALUES (1)"));
    // Removing the highest key is the telling case: a plain SQLite row id would be handed out
    // again as the highest plus one, which is 2. The 3 found below shows that the table remembers
    // keys already used.
    exec(QStringLiteral("DELETE FROM Badges WHERE BadgeID = 2"));
    exec(QStringLiteral("INSERT INTO Badges (VisitorID) VALUES (1)"));
    EXPECT_EQ(strings(QStringLiteral("SELECT MAX(BadgeID) FROM Badges")), QStringList{QStringLiteral("3")});
}

TEST_F(SchemaOnSQLite, LogoutCheckListsAVisitWhoseBadgeIsGone)
{
    // No badge 99 exists. TimeIn holds a time of day alone, which is stored on the zero date
    // 1899-12-30.
    exec(QStringLiteral("INSERT INTO Visits (BadgeID, DateIn, TimeIn, VisitSiteID) VALUES (99, '2026-12-17 00:00:00', "
                        "'1899-12-30 09:00:00', 1)"));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT VisitorID, EmployeeID, HrsInBldPerDay FROM vwVisitsLogoutCheck")));
    // The visit must still be listed; an inner join to the badge would have dropped it.
    ASSERT_TRUE(q.next());
    // The visitor is reached through the badge and the employee through the visitor, so with the
    // badge gone all three columns are Null.
    EXPECT_TRUE(q.value(0).isNull());
    EXPECT_TRUE(q.value(1).isNull());
    EXPECT_TRUE(q.value(2).isNull());
}

TEST_F(SchemaOnSQLite, SeedHoldsTheRowsAnInstallationNeeds)
{
    // The whole list is compared, so the seed must bring exactly one company, and with key 1; the
    // same goes for the site.
    EXPECT_EQ(strings(QStringLiteral("SELECT CompanyID FROM Companies")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(strings(QStringLiteral("SELECT SiteID FROM Sites")), QStringList{QStringLiteral("1")});
    // Only the presence of these names is asked for; the seed may hold further settings.
    const QStringList settings = strings(QStringLiteral("SELECT VarName FROM SystemSettings ORDER BY VarName"));
    for (const char* n : {"SystemAutoLogout", "SuspectStillIn", "CaptionCompUser1", "CaptionCompUser5"})
        EXPECT_TRUE(settings.contains(QLatin1String(n))) << n;
    // Yes is stored as -1, and exactly one visit type may be the one for employees.
    EXPECT_EQ(strings(QStringLiteral("SELECT COUNT(*) FROM VisitType WHERE IsEmployee = -1")), QStringList{QStringLiteral("1")});
}
