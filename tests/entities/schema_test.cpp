// The data file's schema on a real engine, read through the recordset layer
// as the programs read it: every view delivers its readers' columns under
// their own names and with typed values, names sort and match without regard
// to case, the unique rules hold, keys are never given back, and a new
// installation starts with the rows it needs. The same body runs on
// PostgreSQL from tests/entities/pg/.

#include "tests/entities/EntityDbFixture.h"

#include "entities/mdlGantroSchema.h"

#include <gtest/gtest.h>

using namespace mdlGantroSchema;
using namespace mdlWyADOUtils;

namespace {

// Adds helpers that read through the recordset layer on the fixture's connection, so that a test
// sees names, types and values as the programs do and not as the driver delivers them.
class SchemaTest : public EntityDbFixture {
protected:
    RecordsetPtr open(const QString& statement)
    {
        // A client-side static cursor: the rows are a snapshot that later statements do not
        // change.
        auto rs = WyADORecordsetGetReadOnly(conn, statement, WyADOCursorClientStatic, false);
        // With false an open recordset without rows is good enough; with true, as used further
        // down, there must be a row as well. A failure is only recorded here, so callers that go
        // on to read have to check again.
        EXPECT_TRUE(WyADORecordsetIsOpen(rs, false)) << statement.toStdString();
        return rs;
    }

    // Gives the first column of each row as text, in the order delivered, so the column to compare
    // must come first in the statement.
    QStringList texts(const QString& statement)
    {
        QStringList out;
        auto rs = open(statement);
        // The failure has been recorded by open already; leaving with an empty list keeps the loop
        // below from reading a recordset that is not open.
        if (!WyADORecordsetIsOpen(rs, false))
            return out;
        for (; !rs->eof(); rs->moveNext())
            out << vb::CStr(rs->value(0));
        return out;
    }

    // False (and the statement left undone) when the engine refuses it.
    bool tryExec(const QString& statement)
    {
        // Goes straight to the connection, where a refusal arrives as an exception. The tests use
        // this only for statements they expect to be refused; those that must succeed go through
        // sql.
        try {
            conn.Connection->execute(statement);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
};

// The names in columns are parted by single blanks and split by the test, so a continued literal
// needs a blank at its end.
struct ViewColumns {
    const char* view;
    const char* columns;
};

// The blank at the front keeps CreatedAt apart from the last column of the list this is added to.
const char* const kAudit = " CreatedAt CreatedBy UpdatedAt UpdatedBy";

// What the readers of each view ask for; the entity views also carry the
// four audit columns of their table.
const ViewColumns kEntityViews[] = {
    {"vwBadgeEntity", "BadgeID VisitorID VisitorName EmployeeID CompanyID VTID VTIndicator VTName BadgePrinted ValidFrom "
                      "IsExpired ExpiresAt ToBeExpired UsageCount Messages BadgeSiteID AlertOnOverStay"},
    {"vwVisitsEntity", "VisitID BadgeID VisitorID VisitorName VehicleReg DateIn TimeIn HostID FuncID VTID VTIndicator "
                       "VTName CompanyID VisitSiteID AlertAt LogoutAt"},
    {"vwHistoricEntity", "HistoricID VisitID BadgeID VisitorID VisitorName VehicleReg DateIn TimeIn DateOut TimeOut "
                         "AdminBookOut BookoutMode HostID FuncID CompanyID VTID VTIndicator VTName VisitSiteID"},
    {"vwBookingsEntity", "BookingID BadgeID VisitorID VisitorName BookedDate BookedTime HostID FuncID VTID VTIndicator "
                         "VTName CompanyID BookedSiteID"},
    {"vwCompanyEntity", "CompanyID CompanyName CompAddr1 CompAddr2 CompAddr3 CompPostCode CompCounty CompCountry CompTel "
                        "CompFax CompWWW CompUser1 CompUser2 CompUser3 CompUser4 CompUser5"},
    {"vwHostEntity", "HostID HostName EmployeeID EmpName HomeSiteID SiteName Dept TeleExt"},
    {"vwEmployeeEntity", "EmployeeID EmpName Dept TeleExt PAName PATeleExt EmpMob EmpClass ExpectedFinishDate HomeSiteID "
                         "HomeSiteName HrsInBldPerDay EmpAutoLogout"},
    {"vwVisitorEntity", "VisitorID CompanyID CompanyName VisitorName EmployeeID VisAddr1 VisAddr2 VisAddr3 VisPostCode "
                        "VisCounty VisCountry VisTel VisFax VisMob VisEmail SpecialNeeds IsBarred BarredAt BarredBy"},
};

// Nothing is added to these lists, so a view here that does carry an audit column its readers use,
// such as CreatedBy in vwVisitsFuture, has to name it itself.
const ViewColumns kListViews[] = {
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

// The kind each column name reads as, wherever it appears.
ado::DataType expectedType(const QString& column)
{
    // The lists are searched by exact name before the rule for names ending in ID, and whatever is
    // left counts as Text. A new number, date or yes/no column must therefore be entered here, or
    // the test will expect a text.
    static const QStringList yesNo = {"BadgePrinted", "IsExpired", "ToBeExpired", "AlertOnOverStay", "IsBarred",
                                      "AdminBookOut", "IsEmployee", "CanChangeSite"};
    // Days and times of day share one type: TimeIn is a Date just like DateIn.
    static const QStringList dates = {"ValidFrom", "ExpiresAt", "DateIn", "TimeIn", "DateOut", "TimeOut", "AlertAt",
                                      "LogoutAt", "BookedDate", "BookedTime", "ExpectedFinishDate", "BarredAt",
                                      "CreatedAt", "UpdatedAt"};
    // Hours can have fractions, such as the 8.5 stored below, so these are Double and not Long.
    static const QStringList numbers = {"HrsInBldPerDay", "EmpAutoLogout"};
    static const QStringList longs = {"UsageCount", "MaxBadgeDuration"};
    if (yesNo.contains(column))
        return ado::DataType::Boolean;
    if (dates.contains(column))
        return ado::DataType::Date;
    if (numbers.contains(column))
        return ado::DataType::Double;
    // HostID and VTID, for example, are Long by their ending. The comparison minds case, so a name
    // ending in "id" would not match.
    if (longs.contains(column) || column.endsWith(QLatin1String("ID")))
        return ado::DataType::Long;
    return ado::DataType::Text;
}

// A little of everything, so that every view has a row with every join filled.
void fillOneOfEverything(const std::function<void(const QString&)>& sql)
{
    // The rows below refer to each other by key 1. That holds only on a new data file, where the
    // first row of each table gets key 1 and the seed has brought company 1 and site 1. Each row
    // is inserted after those it points at.
    sql(QStringLiteral("INSERT INTO Employees (EmpName, Dept, HomeSiteID, EmpClass, HrsInBldPerDay, EmpAutoLogout) "
                       "VALUES ('Pat Host', 'Sales', 1, 'F', 8.5, 10)"));
    sql(QStringLiteral("INSERT INTO Hosts (EmployeeID) VALUES (1)"));
    sql(QStringLiteral("INSERT INTO Functions (FunctionName) VALUES ('Meeting')"));
    // The visitor is also employee 1, so that the views have both a visitor and an employee to
    // join.
    sql(QStringLiteral("INSERT INTO Visitors (VisitorName, CompanyID, EmployeeID, SpecialNeeds, IsBarred) "
                       "VALUES ('Ann Smith', 1, 1, 'Wheelchair', 0)"));
    // Yes/no columns are written as -1 and 0. No visit type is inserted here, so VTID 3 has to be
    // one that the seed brings.
    sql(QStringLiteral("INSERT INTO Badges (VisitorID, VTID, BadgeSiteID, ValidFrom, ExpiresAt, Messages, BadgePrinted, "
                       "IsExpired, ToBeExpired, UsageCount, AlertOnOverStay) VALUES (1, 3, 1, '2026-12-17 00:00:00', "
                       "'2026-12-18 00:00:00', 'Escort', -1, 0, 0, 1, -1)"));
    // DateIn holds the day at midnight and TimeIn the time on the zero date 1899-12-30; AlertAt is
    // a full moment in one value. LogoutAt is left out.
    sql(QStringLiteral("INSERT INTO Visits (BadgeID, DateIn, TimeIn, VisitSiteID, HostID, FuncID, VehicleReg, AlertAt) "
                       "VALUES (1, '2026-12-17 00:00:00', '1899-12-30 09:15:00', 1, 1, 1, 'AB12 CDE', "
                       "'2026-12-17 17:00:00')"));
    // Visit 9 is not in Visits, as a booked-out visit would not be, so the history views must
    // deliver their row without it.
    sql(QStringLiteral("INSERT INTO VisitsHistory (VisitID, BadgeID, DateIn, TimeIn, DateOut, TimeOut, AdminBookOut, "
                       "BookoutMode, VisitSiteID, HostID, FuncID) VALUES (9, 1, '2026-12-16 00:00:00', "
                       "'1899-12-30 09:00:00', '2026-12-16 00:00:00', '1899-12-30 12:00:00', 0, 'N', 1, 1, 1)"));
    // The creator's name is in small letters so that a search for it in capitals can be tried on
    // the view.
    sql(QStringLiteral("INSERT INTO Bookings (VisitorID, BadgeID, BookedDate, BookedTime, BookedSiteID, HostID, FuncID, "
                       "VTID, CreatedBy) VALUES (1, 1, '2026-12-18 00:00:00', '1899-12-30 10:00:00', 1, 1, 1, 3, "
                       "'desk1')"));
    sql(QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin, CanChangeSite, SecLevel) "
                       "VALUES (1, 'pat', -1, 90)"));
}

TEST_P(SchemaTest, EveryViewDeliversItsReadersColumnsByNameWithTypedValues)
{
    // Together with the size check below this makes sure that a view added to the schema is
    // entered in one of the two lists.
    ASSERT_EQ(ViewNames().size(), 20);
    // The filling function is no member of the fixture, so it is handed the fixture's sql as a
    // callback.
    fillOneOfEverything([this](const QString& s) { sql(s); });
    std::vector<ViewColumns> all(std::begin(kEntityViews), std::end(kEntityViews));
    all.insert(all.end(), std::begin(kListViews), std::end(kListViews));
    ASSERT_EQ(all.size(), size_t(ViewNames().size()));
    for (const ViewColumns& v : all) {
        // Puts the view's name into every failure message of this round.
        SCOPED_TRACE(v.view);
        QString wanted = QLatin1String(v.columns);
        // Looks the view up by the text of its name; if it is among the entity views, the audit
        // columns are asked for as well.
        if (std::find_if(std::begin(kEntityViews), std::end(kEntityViews),
                         [&](const ViewColumns& e) { return qstrcmp(e.view, v.view) == 0; })
            != std::end(kEntityViews))
            wanted += QLatin1String(kAudit);
        auto rs = open(QStringLiteral("SELECT *\r\nFROM %1").arg(QLatin1String(v.view)));
        // True also demands a row, since values are read below. A missing row means that a join of
        // the view found no partner or that the filling left a table out.
        ASSERT_TRUE(WyADORecordsetIsOpen(rs, true)) << "every view has a row here";
        for (const QString& col : wanted.split(QLatin1Char(' '))) {
            // A column that is not found has a negative index, and reading on with that would make
            // no sense, so the whole test stops here.
            const int i = rs->fieldIndex(col);
            ASSERT_GE(i, 0) << "lacks " << col.toStdString();
            // The name as the schema spells it, whatever the engine folded it to.
            EXPECT_EQ(rs->field(i).name, col);
            // The type belongs to the column and is checked even where the row holds Null.
            EXPECT_EQ(rs->field(i).type, expectedType(col)) << col.toStdString();
            const vb::Value value = rs->value(i);
            // Columns the filling left out read as Null, which has no kind to test. For the others
            // the value itself must be typed: SQLite has no yes/no type and stores a number, so
            // the recordset layer has to turn it into a Boolean.
            if (!value.isNull() && expectedType(col) == ado::DataType::Boolean) {
                EXPECT_TRUE(value.isBoolean()) << col.toStdString();
            }
            // SQLite has no date type either; the texts inserted above must come back as dates.
            if (!value.isNull() && expectedType(col) == ado::DataType::Date) {
                EXPECT_TRUE(value.isDate()) << col.toStdString();
            }
        }
    }
    // The computed flag marks employees with -1 as its readers compare.
    EXPECT_EQ(texts(QStringLiteral("SELECT VisitorName FROM vwVisitsCurrent WHERE IsEmployee = -1")),
              QStringList{QStringLiteral("Ann Smith")});
    // The two printing views are each reached by their own key, visit or booking, and both must
    // find the host's name by way of the employee.
    EXPECT_EQ(texts(QStringLiteral("SELECT HostName FROM vwBadge WHERE VisitID = 1")), QStringList{QStringLiteral("Pat Host")});
    EXPECT_EQ(texts(QStringLiteral("SELECT HostName FROM vwBadgeByBooking WHERE BookingID = 1")),
              QStringList{QStringLiteral("Pat Host")});
    // The search is in capitals and the answer in small letters: the comparison ignores case while
    // the stored spelling stays as it was.
    EXPECT_EQ(texts(QStringLiteral("SELECT CreatedBy FROM vwVisitsFuture WHERE CreatedBy = 'DESK1'")),
              QStringList{QStringLiteral("desk1")});
}

TEST_P(SchemaTest, NamesSortAndMatchWithoutRegardToCase)
{
    // The companies are added in an order that is not the sorted one, and with mixed capitals, so
    // neither insertion order nor plain character order gives the expected list.
    sql(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Zebra plc')"));
    sql(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('apple farm')"));
    sql(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('ACME Ltd')"));
    const QStringList sorted = {QStringLiteral("ACME Ltd"), QStringLiteral("apple farm"), QStringLiteral("Zebra plc")};
    // The seeded company has key 1 and is left out by the condition.
    EXPECT_EQ(texts(QStringLiteral("SELECT CompanyName FROM vwCompanies WHERE CompanyID > 1 ORDER BY CompanyName")), sorted);
    // PostgreSQL's LIKE minds case on ordinary text columns, so this passes there only if the
    // column itself ignores case.
    EXPECT_EQ(texts(QStringLiteral("SELECT CompanyName FROM vwCompanies WHERE CompanyName LIKE 'acme%'")),
              QStringList{QStringLiteral("ACME Ltd")});
    // The same with the wildcard in front, where the match is at the end of the name.
    EXPECT_EQ(texts(QStringLiteral("SELECT CompanyName FROM vwCompanies WHERE CompanyName LIKE '%FARM'")),
              QStringList{QStringLiteral("apple farm")});
    // Asks the table and not the view, since both are searched by name.
    EXPECT_EQ(texts(QStringLiteral("SELECT CompanyName FROM Companies WHERE CompanyName = 'ZEBRA PLC'")),
              QStringList{QStringLiteral("Zebra plc")});

    // Joined and renamed name columns of the views compare the same way.
    for (const char* name : {"smith", "Jones", "ADAMS"}) {
        sql(QStringLiteral("INSERT INTO Employees (EmpName, HomeSiteID) VALUES ('%1', 1)").arg(QLatin1String(name)));
        // The highest key is that of the employee just added, so the host is tied to it without
        // reading the key back first.
        sql(QStringLiteral("INSERT INTO Hosts (EmployeeID) SELECT MAX(EmployeeID) FROM Employees"));
        // Company 2 is Zebra plc, the first one added after the seeded company 1. It has no other
        // visitors, so the list below holds just these three.
        sql(QStringLiteral("INSERT INTO Visitors (VisitorName, CompanyID) VALUES ('%1', 2)").arg(QLatin1String(name)));
    }
    // The reverse of the order in which they were added, so rows delivered unsorted would not
    // pass.
    const QStringList people = {QStringLiteral("ADAMS"), QStringLiteral("Jones"), QStringLiteral("smith")};
    EXPECT_EQ(texts(QStringLiteral("SELECT HostName FROM vwHosts ORDER BY HostName")), people);
    EXPECT_EQ(texts(QStringLiteral("SELECT VisitorName FROM vwVisitorsByCompany WHERE CompanyID = 2 ORDER BY VisitorName")),
              people);
    EXPECT_EQ(texts(QStringLiteral("SELECT HostName FROM vwHosts WHERE HostName = 'SMITH'")), QStringList{QStringLiteral("smith")});
    // HostName is a renamed column in this view, and must keep ignoring case under its new name.
    EXPECT_EQ(texts(QStringLiteral("SELECT HostName FROM vwHostEntity WHERE HostName LIKE 'jo%'")),
              QStringList{QStringLiteral("Jones")});
    // The site's name is joined in from another table and compared in capitals; all three
    // employees were given site 1.
    EXPECT_EQ(texts(QStringLiteral("SELECT EmpName FROM vwEmployeeEntity WHERE HomeSiteName = 'MAIN SITE' ORDER BY EmpName")),
              people);
    // A login matches whatever case the account name has.
    sql(QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin) VALUES (1, 'JBloggs')"));
    // The login is found by its small letters but returned as it was entered.
    EXPECT_EQ(texts(QStringLiteral("SELECT NTLogin FROM EmployeeSecurity WHERE NTLogin = 'jbloggs'")),
              QStringList{QStringLiteral("JBloggs")});
}

TEST_P(SchemaTest, UniqueRulesRefuseASecondRowButLetSeveralNullsThrough)
{
    sql(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Acme')"));
    // Differs from Acme only in case, which must be enough to count as the same name.
    EXPECT_FALSE(tryExec(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('ACME')")));
    // This table has two unique rules, one on the login and one on the employee. Several rows
    // without a login are allowed.
    sql(QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin) VALUES (1, NULL)"));
    sql(QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin) VALUES (2, NULL)"));
    sql(QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin) VALUES (3, 'jbloggs')"));
    // Employee 4 is new, so it is the login that clashes, although its case differs.
    EXPECT_FALSE(tryExec(QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin) VALUES (4, 'JBloggs')")));
    // Here the login is new and employee 3 is the one that clashes.
    EXPECT_FALSE(tryExec(QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin) VALUES (3, 'other')")));
    sql(QStringLiteral("INSERT INTO Hosts (EmployeeID) VALUES (5)"));
    // One host per employee: this is the rule a second create of the same host runs into.
    EXPECT_FALSE(tryExec(QStringLiteral("INSERT INTO Hosts (EmployeeID) VALUES (5)")));
    // An employee may have one visitor row only, while outsiders, whose employee is NULL, may be
    // as many as they like. The four names differ, so the refusal of D can come only from employee
    // 5.
    sql(QStringLiteral("INSERT INTO Visitors (VisitorName, EmployeeID) VALUES ('A', 5)"));
    sql(QStringLiteral("INSERT INTO Visitors (VisitorName, EmployeeID) VALUES ('B', NULL)"));
    sql(QStringLiteral("INSERT INTO Visitors (VisitorName, EmployeeID) VALUES ('C', NULL)"));
    EXPECT_FALSE(tryExec(QStringLiteral("INSERT INTO Visitors (VisitorName, EmployeeID) VALUES ('D', 5)")));
    sql(QStringLiteral("INSERT INTO Functions (FunctionName) VALUES ('Meeting')"));
    EXPECT_FALSE(tryExec(QStringLiteral("INSERT INTO Functions (FunctionName) VALUES ('MEETING')")));
    // No enforced relations: rows may point at rows that are gone.
    sql(QStringLiteral("INSERT INTO Visits (BadgeID, DateIn, TimeIn, VisitSiteID) VALUES (99, '2026-12-17 00:00:00', "
                       "'1899-12-30 09:00:00', 42)"));
}

TEST_P(SchemaTest, KeysOfCommittedRowsAreNeverGivenBackAndNewKeysFollowTheSeed)
{
    // The two badges get keys 1 and 2. Key 2, the highest, is then deleted, because that is the
    // one an engine might give out again.
    sql(QStringLiteral("INSERT INTO Badges (VisitorID) VALUES (1)"));
    sql(QStringLiteral("INSERT INTO Badges (VisitorID) VALUES (1)"));
    sql(QStringLiteral("DELETE FROM Badges WHERE BadgeID = 2"));
    sql(QStringLiteral("INSERT INTO Badges (VisitorID) VALUES (1)"));
    // The third badge must have 3; a 2 would mean that the deleted key was used again, and rows
    // still naming badge 2 would then point at the wrong one.
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(BadgeID) FROM Badges")), 3);
    // Seeded rows carry explicit keys; the next company and site follow them.
    sql(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Second')"));
    sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('Second')"));
    // Rows inserted with explicit keys do not move a PostgreSQL sequence on. Unless the seed does
    // that itself, the next insert would be given key 1 and clash with the seeded row; with it,
    // the next key is 2.
    EXPECT_EQ(count(QStringLiteral("SELECT CompanyID FROM Companies WHERE CompanyName = 'Second'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT SiteID FROM Sites WHERE SiteName = 'Second'")), 2);
}

TEST_P(SchemaTest, LogoutCheckListsAVisitWhoseBadgeIsGone)
{
    // The visit names badge 99, which does not exist, and leaves AlertAt out.
    sql(QStringLiteral("INSERT INTO Visits (BadgeID, DateIn, TimeIn, VisitSiteID) VALUES (99, '2026-12-17 00:00:00', "
                       "'1899-12-30 09:00:00', 1)"));
    auto rs = open(QStringLiteral("SELECT VisitID, VisitorID, EmployeeID, HrsInBldPerDay, EmpAutoLogout, AlertAt "
                                  "FROM vwVisitsLogoutCheck"));
    // True demands a row: the visit has to be listed although no badge, visitor or employee can be
    // joined to it.
    ASSERT_TRUE(WyADORecordsetIsOpen(rs, true));
    EXPECT_EQ(rs->value(0), vb::Value(1));
    // Columns 1 to 4 come from the rows that could not be joined. Column 5, AlertAt, belongs to
    // the visit itself and is Null because the insert did not set it.
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(rs->value(i).isNull()) << i;
}

TEST_P(SchemaTest, ANewInstallationHasItsOrganisationSiteVisitTypesAndSettings)
{
    // Compares the whole list, so one company and one site are expected, each with key 1, which
    // other rows of a new file can rely on.
    EXPECT_EQ(texts(QStringLiteral("SELECT CompanyID FROM Companies")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(texts(QStringLiteral("SELECT SiteID FROM Sites")), QStringList{QStringLiteral("1")});
    // The names are only looked for, so the seed may hold other settings besides these.
    const QStringList settings = texts(QStringLiteral("SELECT VarName FROM SystemSettings ORDER BY VarName"));
    for (const char* n : {"SystemAutoLogout", "SuspectStillIn", "CaptionCompUser1", "CaptionCompUser2",
                          "CaptionCompUser3", "CaptionCompUser4", "CaptionCompUser5"})
        EXPECT_TRUE(settings.contains(QLatin1String(n))) << n;
    // There must be exactly one visit type for employees, so that a search for it has a single
    // answer.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM vwVisitTypes WHERE IsEmployee = -1")), 1);
    // At least one type must be left for visitors who are no employees; here No is 0.
    EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM vwVisitTypes WHERE IsEmployee = 0")), 1);
    // Every visit type names a layout the badge printing knows.
    for (const QString& layout : texts(QStringLiteral("SELECT DefBadgeFormat FROM VisitType")))
        EXPECT_TRUE(layout == QLatin1String("A") || layout == QLatin1String("EMP")) << layout.toStdString();
}

#ifndef GANTRO_TEST_POSTGRESQL
// Works on the statement texts alone, so it needs neither fixture nor data file. It covers both
// engines in one run, which is why the PostgreSQL build of this body leaves it out.
TEST(SchemaText, ViewTextsKeepTheShapeTheUpgradeRewrites)
{
    for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
        for (const QString& v : ViewNames())
            EXPECT_TRUE(ViewSelect(v, e).contains(QLatin1String("\r\nFROM "))) << v.toStdString();
        // These three are split at their first "From", whatever follows it.
        for (const char* v : {"vwVisitsEntity", "vwVisitsCurrent", "vwVisitsFuture"}) {
            // The first "from" in any case must be the F of the FROM clause; the 2 steps over the
            // line break. A column such as ValidFrom or a subquery in the select list would be
            // found first and spoil the split.
            const QString text = ViewSelect(QLatin1String(v), e);
            EXPECT_EQ(text.indexOf(QLatin1String("from"), 0, Qt::CaseInsensitive), text.indexOf(QLatin1String("\r\nFROM")) + 2)
                << v;
        }
        EXPECT_TRUE(ViewSelect(QStringLiteral("vwVisitsFuture"), e).contains(QLatin1String("Bookings AS BK")));
        // This view has one text for both engines, and the function that gives it must stay equal
        // to what the schema creates.
        EXPECT_EQ(ViewSelect(QStringLiteral("vwVisitsLogoutCheck"), e), VisitsLogoutCheckSelect());
    }
}
#endif

// An insert's recordset is opened from the table's shape the connection
// keeps, without a statement: its fields must be exactly those a described
// "SELECT *" gives an updatable recordset, or an insert would write a column
// under the wrong kind, or leave one out.
TEST_P(SchemaTest, AnAppendOnlyOpenHasTheFieldsOfTheDescribedTable)
{
    // Goes through all tables of the schema, so a new table is covered without a change here.
    for (const QString& table : TableNames()) {
        SCOPED_TRACE(table.toStdString());
        // Opened by table name alone; this is the way an insert gets its recordset.
        RecordsetPtr appended = WyADORecordsetGetAppendOnly(conn, table, false, true, 0);
        // The condition is never true, so the engine describes the columns without delivering a
        // row. The cursor and lock type make the recordset updatable, because only then can its
        // fields be compared with those of an insert.
        RecordsetPtr described = WyADORecordsetGetUpdatable(
            conn, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table), WyADOCursorClientKeyset, false,
            ado::adLockOptimistic);
        ASSERT_TRUE(WyADORecordsetIsOpen(appended, false));
        ASSERT_TRUE(WyADORecordsetIsOpen(described, false));
        // Checked before the loop, which uses one index for both recordsets and must not run past
        // the end of the shorter one.
        ASSERT_EQ(appended->fieldCount(), described->fieldCount());
        // Fields are compared by position, so their order must agree as well as their names.
        for (int i = 0; i < described->fieldCount(); ++i) {
            const ado::FieldInfo& a = appended->field(i);
            const ado::FieldInfo& d = described->field(i);
            SCOPED_TRACE(d.name.toStdString());
            EXPECT_EQ(a.name, d.name);
            EXPECT_EQ(a.column, d.column);
            // Compared as plain numbers, which a failure message can show.
            EXPECT_EQ(int(a.type), int(d.type));
            // The flags below decide how a new row is written: which field is the key, which one
            // the engine numbers itself, and which may be given a value at all.
            EXPECT_EQ(a.key, d.key);
            EXPECT_EQ(a.autoNumber, d.autoNumber);
            EXPECT_EQ(a.updatable, d.updatable);
        }
        // Having the right fields is not enough; the recordset must also accept new rows.
        EXPECT_TRUE(appended->supports(ado::adAddNew));
    }
    // A name that is no table of the file is still refused by the engine.
    EXPECT_FALSE(WyADORecordsetIsOpen(WyADORecordsetGetAppendOnly(conn, QStringLiteral("NoSuchTable"), false, true, 0),
                                      false));
}

} // namespace

// Binds the parameterised tests above to their engines; without it they would be compiled but not
// run.
GANTRO_DB_TEST_ENGINES(SchemaTest);
