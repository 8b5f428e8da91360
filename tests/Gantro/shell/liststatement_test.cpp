// The four lists' statements: their text (the worked booking statement, no
// WHERE line, the engines' order clauses, quoting) and, on a small data file
// with two sites and rows on every bound, which keys each list, level, site
// choice and filter code yields, in order.

#include "tests/Gantro/common/ShellDbFixture.h"

#include "Gantro/shell/GantroListStatements.h"
#include "base/mdlWyADOUtils.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <gtest/gtest.h>

#include <vector>

using GantroLists::ListStatement;
using GantroLists::StatementArgs;

namespace {

// The expected texts join their lines with CR LF, so a statement built with a bare line feed fails
// these comparisons.
const QString kCrLf = QStringLiteral("\r\n");

// Fills everything but the engine, which keeps its default until a caller sets it. The site and
// the filter code are both qint32 and stand side by side, so swapping them compiles without a
// word.
StatementArgs argsFor(int page, qint32 level, const vb::Value& login, bool allSites, qint32 site, qint32 code,
                      const vb::Date& now)
{
    StatementArgs a;
    a.page = page;
    a.secLevel = level;
    a.login = login;
    a.viewAllSites = allSites;
    a.siteId = site;
    a.filterCode = code;
    a.now = now;
    return a;
}

} // namespace

#ifndef GANTRO_TEST_POSTGRESQL
// Level 50 brings the creator term, viewAllSites false brings site 2, and code 4 turns the clock
// 15:20:07 into the whole day from 00:00:00 to 23:59:59. The terms are joined by AND in that
// order, and the statement puts one pair of parentheses around them all.
TEST(ListStatementText, TheWorkedBookingStatement)
{
    const StatementArgs a = argsFor(1, 50, vb::Value(QStringLiteral("desk01")), false, 2, 4, vb::makeDate(2024, 3, 4, 15, 20, 7));
    // The column list is taken from the definition itself, so a change to it goes unnoticed here;
    // the FROM, WHERE and ORDER BY lines are spelled out.
    EXPECT_EQ(ListStatement(a),
              GantroLists::ListDefinition(1).select + kCrLf + QStringLiteral("FROM vwVisitsFuture") + kCrLf +
                  QStringLiteral("WHERE (CreatedBy='desk01' AND BookedSiteID=2 AND (BookedDate Between "
                                 "'2024-03-04 00:00:00' AND '2024-03-04 23:59:59'))") +
                  kCrLf + QStringLiteral("ORDER BY BookedDate ASC, BookedTime ASC;"));
}

// With no term left the whole WHERE line goes, its line break included, so FROM is followed
// directly by the order. Site 2 is passed but must not show, because all sites are asked for.
TEST(ListStatementText, NoFilterAllSitesAndAnEditorGiveNoWhereLine)
{
    for (int page = 0; page < 4; ++page) {
        const StatementArgs a = argsFor(page, 75, vb::Value(QStringLiteral("desk01")), true, 2, 0, vb::makeDate(2024, 3, 4));
        const GantroLists::ListDef& list = GantroLists::ListDefinition(page);
        EXPECT_EQ(ListStatement(a), list.select + kCrLf + QStringLiteral("FROM ") + list.view + kCrLf + list.order) << page;
    }
    // One list is written out in full, which also fixes its column names and their order; the loop
    // above would accept any select text the definition holds.
    EXPECT_EQ(ListStatement(argsFor(0, 90, vb::Value::null(), true, 1, 0, vb::makeDate(2024, 3, 4))),
              QStringLiteral("SELECT VisitID, VTIndicator, VisitorName, CompanyID, CompanyName, VehicleReg, HostID, "
                             "HostName, FuncID, FunctionName, DateIn, TimeIn, IsEmployee, EmployeeID, Messages, "
                             "SpecialNeeds, VisitSiteID, VisitSiteName, AlertAt, LogoutAt\r\nFROM vwVisitsCurrent\r\n"
                             "ORDER BY VisitID;"));
}

TEST(ListStatementText, ConditionsTermByTerm)
{
    // The odd time of day tells the two kinds of bound apart: code 10 compares with 10:30:05
    // itself, while the day filters must drop the time and use the first or last second of a day.
    const vb::Date now = vb::makeDate(2026, 12, 17, 10, 30, 5);
    struct Case {
        int page;
        qint32 level;
        vb::Value login;
        bool allSites;
        qint32 code;
        const char* condition;
    };
    const vb::Value desk = vb::Value(QStringLiteral("desk01"));
    // Levels 74 and 75 sit on either side of the border at which the creator term disappears. A
    // null login must become Is Null, since a comparison by = with NULL matches no row. Code 5
    // goes back 7 days, from 17 to 10 December, and code 6 goes back 28, to 19 November; both
    // still end with today's last second.
    const Case cases[] = {
        {1, 74, vb::Value(QStringLiteral("o'brien")), true, 0, "CreatedBy='o''brien'"},
        {1, 74, vb::Value::null(), true, 0, "CreatedBy Is Null"},
        {1, 75, desk, true, 0, ""},
        {0, 10, desk, false, 0, "VisitSiteID=3"},                 // only the bookings know their creator
        {2, 10, desk, false, 0, "VisitSiteID=3"},
        {3, 10, desk, false, 0, "BadgeSiteID=3"},
        {0, 75, desk, true, 2, "IsEmployee=-1"},
        {0, 75, desk, true, 3, "IsEmployee=0"},
        {0, 75, desk, true, 9, "AlertAt Is Null"},
        {0, 75, desk, true, 10, "AlertAt < '2026-12-17 10:30:05'"},
        {0, 75, desk, true, 4, ""},                               // a code of another list
        {1, 75, desk, true, 4, "(BookedDate Between '2026-12-17 00:00:00' AND '2026-12-17 23:59:59')"},
        {2, 75, desk, true, 4, "(DateIn Between '2026-12-17 00:00:00' AND '2026-12-17 23:59:59')"},
        {2, 75, desk, true, 5, "(DateIn Between '2026-12-10 00:00:00' AND '2026-12-17 23:59:59')"},
        {2, 75, desk, true, 6, "(DateIn Between '2026-11-19 00:00:00' AND '2026-12-17 23:59:59')"},
        {2, 75, desk, true, 9, ""},
        {3, 75, desk, true, 8, "(IsExpired=0 AND ValidFrom < '2026-12-17 23:59:59')"},
        {3, 75, desk, true, 1, "(ExpiresAt <= '2026-12-17 23:59:59' OR ToBeExpired=-1)"},
        {3, 75, desk, true, 7, "(ValidFrom > '2026-12-17 00:00:00')"},
        {1, 74, desk, false, 4,
         "CreatedBy='desk01' AND BookedSiteID=3 AND (BookedDate Between '2026-12-17 00:00:00' AND '2026-12-17 23:59:59')"},
    };
    // Site 3 is passed in each case and may appear only where allSites is false. The condition
    // comes back without the outer parentheses that ListStatement adds, and is empty when no term
    // applies.
    for (const Case& c : cases)
        EXPECT_EQ(GantroLists::ListCondition(argsFor(c.page, c.level, c.login, c.allSites, 3, c.code, now)),
                  QString::fromLatin1(c.condition))
            << "page " << c.page << " level " << c.level << " code " << c.code;
}

// SQLite sorts NULL below all values, so first ascending and last descending; PostgreSQL does the
// opposite unless told. The date and time columns therefore carry an explicit clause, while the
// order by VisitID stays plain. Only text is built here, so no server is needed.
TEST(ListStatementText, PostgreSqlPlacesNullsAsSqliteDoes)
{
    StatementArgs a = argsFor(1, 75, vb::Value::null(), true, 1, 0, vb::makeDate(2026, 12, 17));
    a.engine = ado::Engine::PostgreSQL;
    EXPECT_TRUE(ListStatement(a).endsWith(QStringLiteral("\r\nORDER BY BookedDate ASC NULLS FIRST, BookedTime ASC NULLS FIRST;")));
    a.page = 2;
    EXPECT_TRUE(ListStatement(a).endsWith(QStringLiteral("\r\nORDER BY DateIn DESC NULLS LAST, TimeIn DESC NULLS LAST;")));
    a.page = 0;
    EXPECT_TRUE(ListStatement(a).endsWith(QStringLiteral("\r\nORDER BY VisitID;")));
}

// The valid pages are 0 to 3, so -1 and 4 are the nearest wrong values on each side.
TEST(ListStatementText, APageOutsideTheFourIsASubscriptError)
{
    for (int page : {-1, 4}) {
        try {
            ListStatement(argsFor(page, 75, vb::Value::null(), true, 1, 0, vb::makeDate(2026, 12, 17)));
            // Reached only if the call above returned without throwing.
            ADD_FAILURE() << "no error for page " << page;
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number, vb::errSubscriptOutOfRange);
        }
    }
}
#endif

// Two sites; an employee and a visitor; rows of every list on the bounds of
// its filters, with the clock at Thursday 17 December 2026, 10:30:00.
class ListRowsTest : public ShellDbFixture {
protected:
    // Rows go in parents first: badges name visitors and sites, and visits, bookings and history
    // name badges.
    void SetUp() override
    {
        ShellDbFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so without
        // this check the inserts would go on after a failed start.
        if (IsSkipped() || HasFatalFailure())
            return;
        sql(QStringLiteral("INSERT INTO Sites (SiteID, SiteName) VALUES (2, 'North Gate')"));
        const qint32 employee = addEmployee(QStringLiteral("Erin Employee"));
        sql(QStringLiteral("INSERT INTO Visitors (VisitorID, VisitorName, CompanyID) VALUES (901, 'Ann Visitor', 1)"));
        // The EmployeeID is what sets 902 apart from 901. Badge 42 belongs to 902, so visit 12 and
        // history rows 32 and 35 are the employee rows.
        sql(QStringLiteral("INSERT INTO Visitors (VisitorID, VisitorName, CompanyID, EmployeeID) VALUES (902, 'Erin', 1, %1)")
                .arg(employee));
        // Badges: 41 valid from today's first second, 42 from its last one,
        // 43 expiring at today's last second, 44 marked to be expired later,
        // 45 expired and later, 46 on the other site.
        badge(41, 901, 1, "2026-12-17 00:00:00", "2026-12-22 00:00:00", 0, 0);
        // The valid filter asks for ValidFrom strictly before 23:59:59, so 42 is left out of it
        // and 41 is in. The not yet valid filter asks for strictly after 00:00:00, which takes 42
        // and leaves 41.
        badge(42, 902, 1, "2026-12-17 23:59:59", "2026-12-22 00:00:00", 0, 0);
        // Exactly on the inclusive bound of the about to expire filter. Badge 44 expires a day
        // later and gets in by its ToBeExpired flag alone.
        badge(43, 901, 1, "2026-12-14 00:00:00", "2026-12-17 23:59:59", 0, 0);
        badge(44, 901, 1, "2026-12-14 00:00:00", "2026-12-18 00:00:00", 0, -1);
        badge(45, 901, 1, "2026-12-14 00:00:00", "2026-12-18 00:00:00", -1, 0);
        badge(46, 901, 2, "2026-12-16 00:00:00", "2026-12-22 00:00:00", 0, 0);
        // Open visits (one per badge): 11 overdue by a minute, 12 an
        // employee without a leave time, 13 on the other site, 14 due at
        // this very second.
        visit(11, 41, 1, "'2026-12-17 10:29:00'");
        // NULL is not less than the clock, so 12 is missing from the overstays and found by code 9
        // instead.
        visit(12, 42, 1, "NULL");
        visit(13, 46, 2, "'2026-12-17 11:30:00'");
        // The overstay comparison is strict: due at 10:30:00 with the clock at 10:30:00 is not yet
        // overdue, while 11, due at 10:29:00, is.
        visit(14, 43, 1, "'2026-12-17 10:30:00'");
        // Bookings: day, time (NULL: none), site, creator.
        booking(21, "2026-12-17 00:00:00", "'1899-12-30 09:00:00'", 1, "'desk01'");
        booking(22, "2026-12-17 00:00:00", "NULL", 1, "'o''brien'");
        // The creator differs from the login only in case, yet level 74 is expected to see this
        // booking on each engine.
        booking(23, "2026-12-18 00:00:00", "'1899-12-30 08:00:00'", 1, "'DESK01'");
        booking(24, "2026-12-17 00:00:00", "'1899-12-30 10:00:00'", 2, "'desk01'");
        // Same day as 23 but an hour earlier and with a higher key, so 25 before 23 shows that the
        // time decides the order, not the key.
        booking(25, "2026-12-18 00:00:00", "'1899-12-30 07:00:00'", 1, "'o''brien'");
        booking(26, "2026-12-17 23:59:59", "'1899-12-30 12:00:00'", 1, "'desk01'");
        // This creator merely contains the word desk, so a match on part of the name would wrongly
        // show it to desk01.
        booking(27, "2026-12-19 00:00:00", "'1899-12-30 09:00:00'", 1, "'frontdesk'");
        // Finished visits on the bounds of Today, Last 7 Days and Last 4 Weeks.
        historic(31, 41, "2026-12-17 00:00:00", "'1899-12-30 08:00:00'", 1);
        historic(32, 42, "2026-12-17 23:59:59", "'1899-12-30 09:00:00'", 1);
        historic(33, 41, "2026-12-10 00:00:00", "'1899-12-30 09:00:00'", 1);
        // One second before the 7-day bound: out of code 5, still in code 6. Rows 35 and 36 do the
        // same at the 4-week bound, with 36 outside both.
        historic(34, 41, "2026-12-09 23:59:59", "'1899-12-30 09:00:00'", 1);
        historic(35, 42, "2026-11-19 00:00:00", "'1899-12-30 09:00:00'", 1);
        historic(36, 41, "2026-11-18 23:59:59", "'1899-12-30 09:00:00'", 1);
        historic(37, 41, "2026-12-17 00:00:00", "'1899-12-30 12:00:00'", 2);
        // Tomorrow's row heads the unfiltered history but lies past the upper bound of all three
        // date filters.
        historic(38, 41, "2026-12-18 00:00:00", "'1899-12-30 09:00:00'", 1);
        // Without a time it must come after 40 of the same day, as NULL goes last in descending
        // order.
        historic(39, 41, "2026-12-15 00:00:00", "NULL", 1);
        historic(40, 41, "2026-12-15 00:00:00", "'1899-12-30 10:00:00'", 1);
    }

    // Runs one list's statement against the data file and returns its keys in the order of the
    // rows. The site is fixed at 1, so site 2 shows up only with allSites.
    std::vector<qint32> keys(int page, qint32 level, const vb::Value& login, bool allSites, qint32 code)
    {
        StatementArgs a = argsFor(page, level, login, allSites, 1, code, vb::fromQDateTime(fixedNow()));
        // The engine must be that of the open connection, or the order clause would be written for
        // the wrong one and rows without a time could move.
        a.engine = conn.Connection->engine();
        const QString statement = ListStatement(a);
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(conn, statement, mdlWyADOUtils::WyADOCursorClientKeyset, false);
        std::vector<qint32> out;
        if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, false)) {
            // An empty result is a valid answer for some cases, so a statement that did not run
            // has to be reported here and not just returned as no keys.
            ADD_FAILURE() << "did not run: " << statement.toStdString();
            return out;
        }
        const QString key = GantroLists::ListDefinition(page).keyField;
        for (; !rs->eof(); rs->moveNext())
            out.push_back(vb::CLng(rs->value(key)));
        return out;
    }

private:
    void badge(int id, int visitor, int site, const char* validFrom, const char* expires, int expired, int toBeExpired)
    {
        // Each arg call fills the lowest number still open, so the chain follows the numbers in
        // the text and not the parameter order: expired is %4 and comes before expires, %5.
        sql(QStringLiteral("INSERT INTO Badges (BadgeID, VisitorID, VTID, BadgePrinted, ValidFrom, IsExpired, ExpiresAt, "
                           "ToBeExpired, BadgeSiteID, AlertOnOverStay) VALUES (%1, %2, 1, 0, '%3', %4, '%5', %6, %7, 0)")
                .arg(id).arg(visitor).arg(QLatin1String(validFrom)).arg(expired).arg(QLatin1String(expires))
                .arg(toBeExpired).arg(site));
    }
    // alertAt is put in as raw SQL, so the caller brings its own quotes and can pass NULL. The
    // same holds for the time and creator of a booking and for timeIn of a finished visit.
    void visit(int id, int badgeId, int site, const char* alertAt)
    {
        sql(QStringLiteral("INSERT INTO Visits (VisitID, BadgeID, DateIn, TimeIn, AlertAt, VisitSiteID) "
                           "VALUES (%1, %2, '2026-12-17 00:00:00', '1899-12-30 09:00:00', %3, %4)")
                .arg(id).arg(badgeId).arg(QLatin1String(alertAt)).arg(site));
    }
    void booking(int id, const char* day, const char* time, int site, const char* createdBy)
    {
        sql(QStringLiteral("INSERT INTO Bookings (BookingID, VisitorID, BadgeID, BookedDate, BookedTime, BookedSiteID, "
                           "VTID, CreatedBy) VALUES (%1, 901, 41, '%2', %3, %4, 1, %5)")
                .arg(id).arg(QLatin1String(day), QLatin1String(time)).arg(site).arg(QLatin1String(createdBy)));
    }
    void historic(int id, int badgeId, const char* dateIn, const char* timeIn, int site)
    {
        // %1 serves as both HistoricID and VisitID, and %3 as both DateIn and DateOut, so each
        // finished visit ends on the day it began.
        sql(QStringLiteral("INSERT INTO VisitsHistory (HistoricID, VisitID, BadgeID, DateIn, TimeIn, DateOut, TimeOut, "
                           "BookoutMode, VisitSiteID) VALUES (%1, %1, %2, '%3', %4, '%3', '1899-12-30 17:00:00', 'N', %5)")
                .arg(id).arg(badgeId).arg(QLatin1String(dateIn), QLatin1String(timeIn)).arg(site));
    }
};

TEST_P(ListRowsTest, EachListLevelSiteChoiceAndFilterGivesItsRowsInOrder)
{
    const vb::Value desk(QStringLiteral("desk01"));
    const vb::Value obrien(QStringLiteral("o'brien"));
    const vb::Value deskOtherCase(QStringLiteral("Desk01"));
    struct Case {
        const char* what;
        int page;
        qint32 level;
        vb::Value login;
        bool allSites;
        qint32 code;
        std::vector<qint32> keys;
    };
    // The keys are expected in exact order. History today on both sites gives 32, 37, 31: 32 has
    // the latest DateIn, and 37 at 12:00 precedes 31 at 08:00 on an equal one.
    const Case cases[] = {
        {"current, site 1", 0, 75, desk, false, 0, {11, 12, 14}},
        {"current, all sites", 0, 75, desk, true, 0, {11, 12, 13, 14}},
        {"current, level 74 sees every visit", 0, 74, vb::Value::null(), false, 0, {11, 12, 14}},
        {"current, employees", 0, 75, desk, true, 2, {12}},
        {"current, non-employees", 0, 75, desk, false, 3, {11, 14}},
        {"current, no leave time", 0, 75, desk, true, 9, {12}},
        {"current, overstays before this second", 0, 75, desk, true, 10, {11}},
        {"current, a code of another list", 0, 75, desk, false, 5, {11, 12, 14}},

        {"future, editor, site 1: no time first", 1, 75, desk, false, 0, {22, 21, 26, 25, 23, 27}},
        {"future, editor, due today on both sites", 1, 75, desk, true, 4, {22, 21, 24, 26}},
        {"future, level 74 sees its own", 1, 74, desk, false, 0, {21, 26, 23}},
        {"future, a login differing in case", 1, 74, deskOtherCase, false, 0, {21, 26, 23}},
        {"future, a login with an apostrophe", 1, 74, obrien, false, 0, {22, 25}},
        {"future, no login: nothing", 1, 74, vb::Value::null(), true, 0, {}},
        {"future, level 74 due today on both sites", 1, 74, desk, true, 4, {21, 24, 26}},

        {"history, everything, newest first", 2, 75, desk, false, 0, {38, 32, 31, 40, 39, 33, 34, 35, 36}},
        {"history, today", 2, 75, desk, false, 4, {32, 31}},
        {"history, today on both sites", 2, 75, desk, true, 4, {32, 37, 31}},
        {"history, last 7 days", 2, 75, desk, false, 5, {32, 31, 40, 39, 33}},
        {"history, last 4 weeks", 2, 75, desk, false, 6, {32, 31, 40, 39, 33, 34, 35}},
        {"history, employees", 2, 74, vb::Value::null(), false, 2, {32, 35}},
        {"history, non-employees", 2, 75, desk, false, 3, {38, 31, 40, 39, 33, 34, 36}},
        {"history, unknown code 9", 2, 75, desk, false, 9, {38, 32, 31, 40, 39, 33, 34, 35, 36}},

        {"badges, site 1", 3, 75, desk, false, 0, {41, 42, 43, 44, 45}},
        {"badges, all sites", 3, 75, desk, true, 0, {41, 42, 43, 44, 45, 46}},
        {"badges, valid only", 3, 75, desk, false, 8, {41, 43, 44}},
        {"badges, about to expire", 3, 75, desk, false, 1, {43, 44}},
        {"badges, not yet valid", 3, 75, desk, false, 7, {42}},
    };
    // The vectors are compared whole, so a missing, doubled or misplaced row fails the case. The
    // cases only read, so they share one set of rows, and a failing one does not stop the rest.
    for (const Case& c : cases)
        EXPECT_EQ(keys(c.page, c.level, c.login, c.allSites, c.code), c.keys) << c.what;
}

// Supplies the engines as parameters; a TEST_P without an instantiation has nothing to run.
GANTRO_DB_TEST_ENGINES(ListRowsTest);
