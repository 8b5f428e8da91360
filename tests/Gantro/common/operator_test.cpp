// The login rule and the establishment of the operator on a real data file,
// on SQLite here and on PostgreSQL from pg/: the bootstrap, the promotion and
// the refusal, the silent re-check, the site, the failed reads that must
// grant nothing, and the count of sites.

#include "tests/Gantro/common/ShellDbFixture.h"

#include "Gantro/common/GantroOperator.h"

#include <gtest/gtest.h>

using namespace mdlGantroCommon;
using vb::Value;

namespace {

// The texts under test quote the program title, so it is set before each test. The tests then call
// GantvoLoadUserDetails and read the outcome from the globals CurrentUserSecurity,
// CurrentUserEmployee and CurrentSiteID, from the recorded prompts and from the count of ended
// runs.
class OperatorTest : public ShellDbFixture {
protected:
    void SetUp() override
    {
        ShellDbFixture::SetUp();
        ui::setProgramTitle(QStringLiteral("Gantro"));
    }
    // The texts of the exclamation boxes shown, each titled with the program.
    QStringList boxes() const
    {
        QStringList out;
        for (const ui::PromptRecord& r : prompts.records()) {
            // Other prompts are left out here, so a test that must see no prompt at all asks
            // prompts.count() instead.
            if (r.kind == ui::PromptKind::MessageBox && r.icon == ui::MsgBoxIcon::Exclamation) {
                EXPECT_EQ(r.title, QStringLiteral("Gantro"));
                out << r.text;
            }
        }
        return out;
    }
    // Reads the level from the table, not from the globals, to show that a promotion is not
    // written back.
    qint32 storedLevel(qint32 employeeId)
    {
        return count(QStringLiteral("SELECT SecLevel FROM EmployeeSecurity WHERE EmployeeID = %1").arg(employeeId));
    }
};

// The rule's cases as the start-up meets them (warnings shown, first
// establishment), one table.
TEST_P(OperatorTest, TheRuleAcceptsPromotesOrRefusesAtStartUp)
{
    enum class Setup { Empty, OnlyEmptyLogins, Ann50Alone, Ann50BesideBob95, Ann90Exactly, OthersOnly };
    struct Case {
        const char* what;
        Setup setup;
        Value login;
        bool valid;
        int level;
        bool canChangeSite;
        QString box; // "" none, else the text
        qint32 employeeFromRow; // 1: CurrentUserEmployee is the row's employee
    };
    // Built inside the test, after SetUp has set the title they quote.
    const QString a = LoginWarningAText();
    const QString b = LoginWarningBText();
    // The promoted and the accepted operator keep the employee of their row; the bootstrap has
    // none. "case variant" finds the row of "ann" by "ANN", so logins are compared without regard
    // to case. A Null login is treated as an empty one: refused when logins are set up, and let in
    // by the bootstrap when there are none.
    const std::vector<Case> cases = {
        {"empty table", Setup::Empty, Value("ann"), true, 90, true, a, 0},
        {"only empty logins", Setup::OnlyEmptyLogins, Value("ann"), true, 90, true, a, 0},
        {"50 without administrator", Setup::Ann50Alone, Value("ann"), true, 90, true, b, 1},
        {"50 beside 95", Setup::Ann50BesideBob95, Value("ann"), true, 50, false, QString(), 1},
        {"exactly 90", Setup::Ann90Exactly, Value("ann"), true, 90, false, QString(), 1},
        {"unknown login", Setup::OthersOnly, Value("zed"), false, 0, false, LoginRefusalCText(QStringLiteral("zed")), 0},
        {"case variant", Setup::Ann50BesideBob95, Value("ANN"), true, 50, false, QString(), 1},
        {"Null login with logins set up", Setup::OthersOnly, Value::null(), false, 0, false, LoginRefusalCText(QString()), 0},
        {"Null login on an empty table", Setup::Empty, Value::null(), true, 90, true, a, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty rights table and fresh globals. The calls below skip an
        // operator already established, so without the reset the first accepted case would decide
        // all the later ones, and a refusal would end the run.
        sql(QStringLiteral("DELETE FROM EmployeeSecurity"));
        GlobalsResetForTests();
        prompts.clear();
        qint32 ann = 0;
        switch (c.setup) {
        case Setup::Empty:
            break;
        case Setup::OnlyEmptyLogins:
            // Rows at level 95, but without a login, as Null and as empty text. They count neither
            // as logins nor as administrators, so the outcome is still the bootstrap.
            addOperator(Value::null(), 95);
            addOperator(Value(""), 95);
            break;
        case Setup::Ann50Alone:
            // Home site 2 differs from site 1, which is used when there is no employee, so
            // CurrentSiteID shows where it came from.
            ann = addOperator(Value("ann"), 50, false, 2);
            // Level 99 without a login is no administrator who could sign in, so ann is still
            // promoted.
            addOperator(Value::null(), 99);
            break;
        case Setup::Ann50BesideBob95:
            ann = addOperator(Value("ann"), 50, false, 2);
            addOperator(Value("bob"), 95);
            break;
        case Setup::Ann90Exactly:
            ann = addOperator(Value("ann"), 90, false, 2);
            break;
        case Setup::OthersOnly:
            addOperator(Value("bob"), 95);
            break;
        }
        // The third argument lets the warnings be shown, the fourth skips the check for an
        // operator already established. After the reset nobody is, so the rule runs in full.
        GantvoLoadUserDetails(conn, c.login, true, true);
        EXPECT_EQ(CurrentUserSecurity.Valid, c.valid);
        EXPECT_EQ(CurrentUserSecurity.SecLevel, c.level);
        EXPECT_EQ(CurrentUserSecurity.CanChangeSite, c.canChangeSite);
        EXPECT_FALSE(CurrentUserSecurity.Failed);
        EXPECT_EQ(boxes(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
        EXPECT_EQ(shell.endRunCalls, 0) << "nobody was accepted before";
        // An employee from a row brings the home site 2; the bootstrap and the refusal both leave
        // site 1.
        EXPECT_EQ(CurrentSiteID, c.employeeFromRow ? 2 : 1);
        if (c.employeeFromRow) {
            EXPECT_EQ(CurrentUserSecurity.EmployeeID, ann);
            EXPECT_EQ(CurrentUserEmployee.EmployeeID, ann);
            // Promotion raises the rights in memory only: ann works at 90 while her row still says
            // 50.
            EXPECT_EQ(storedLevel(ann), c.setup == Setup::Ann90Exactly ? 90 : 50) << "the table keeps its level";
        } else if (c.valid) {
            EXPECT_EQ(CurrentUserSecurity.EmployeeID, 0);
            EXPECT_FALSE(CurrentUserSecurity.Loaded);
            EXPECT_TRUE(CurrentUserEmployee.Valid);
            // With no employee row to take a name from, the bootstrap makes one up from the login,
            // so for "ann" it is "Login 'ann'".
            EXPECT_EQ(CurrentUserEmployee.EmpName, QStringLiteral("Login '%1'").arg(textOf(c.login)));
        } else {
            EXPECT_FALSE(CurrentUserEmployee.Valid) << "a refused operator gets no employee";
        }
    }
}

// Follows one run through a refusal, a silent promotion, a skipped check and a real re-check. The
// order matters, as each step relies on the globals left by the one before.
TEST_P(OperatorTest, SilentlyOnlyTheRefusalIsShownAndAnEstablishedOperatorIsNotCheckedAgain)
{
    addOperator(Value("bob"), 95);
    GantvoLoadUserDetails(conn, Value("zed"), false, false);
    EXPECT_FALSE(CurrentUserSecurity.Valid);
    EXPECT_EQ(boxes(), QStringList{LoginRefusalCText(QStringLiteral("zed"))}) << "refusal C is shown also when silent";

    prompts.clear();
    const qint32 ann = addOperator(Value("ann"), 50);
    // Without bob there is no administrator left, so ann at 50 is up for promotion.
    sql(QStringLiteral("DELETE FROM EmployeeSecurity WHERE NTLogin = 'bob'"));
    // Skip is set, yet the table is read: zed was refused, so no operator is established so far.
    GantvoLoadUserDetails(conn, Value("ann"), false, true);
    EXPECT_EQ(CurrentUserSecurity.SecLevel, 90) << "promoted, without the warning";
    EXPECT_TRUE(boxes().isEmpty());

    // Established: with skip set, nothing is read again.
    sql(QStringLiteral("UPDATE EmployeeSecurity SET SecLevel = 60 WHERE EmployeeID = %1").arg(ann));
    // Carl makes the table hold an administrator again. A fresh read would now accept ann at 60
    // without promoting her, so the 90 found after the next call can only be the rights held from
    // before.
    addOperator(Value("carl"), 99);
    GantvoLoadUserDetails(conn, Value("ann"), true, true);
    EXPECT_EQ(CurrentUserSecurity.SecLevel, 90);
    // A silent re-check sees the level the table now holds.
    GantvoLoadUserDetails(conn, Value("ann"), false, false);
    // A re-check can also lower the rights: 90 from the promotion becomes the 60 now stored.
    EXPECT_EQ(CurrentUserSecurity.SecLevel, 60);
    EXPECT_TRUE(CurrentUserSecurity.Valid);
    EXPECT_TRUE(boxes().isEmpty());
}

// The site is taken from the employee only while CurrentSiteID is 0; any site chosen before is
// left alone.
TEST_P(OperatorTest, AChosenSiteSurvivesAndAnUnsetOneComesFromTheHomeSite)
{
    sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('North')"));
    sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('South')"));
    // The home site 3 differs both from the chosen site 2 and from the fallback 1, so each of the
    // three sources can be told from the others.
    const qint32 ann = addOperator(Value("ann"), 95, true, 3);
    addEmployee(QStringLiteral("Nobody's home"), 0);
    CurrentSiteID = 2;
    GantvoLoadUserDetails(conn, Value("ann"), false, false);
    EXPECT_EQ(CurrentSiteID, 2);
    // Zero means that no site is set, so the same call now takes the home site.
    CurrentSiteID = 0;
    GantvoLoadUserDetails(conn, Value("ann"), false, false);
    EXPECT_EQ(CurrentSiteID, 3);
    EXPECT_EQ(CurrentUserEmployee.EmployeeID, ann);

    // An employee without a home site works at site 1.
    sql(QStringLiteral("UPDATE Employees SET HomeSiteID = NULL WHERE EmployeeID = %1").arg(ann));
    // Cleared again, as the 3 from the call before would otherwise be kept.
    CurrentSiteID = 0;
    GantvoLoadUserDetails(conn, Value("ann"), false, false);
    EXPECT_EQ(CurrentSiteID, 1);
}

TEST_P(OperatorTest, SitesAreCountedAndNeverBelowOne)
{
    EXPECT_EQ(SitesGetCount(conn), 1);
    sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('North')"));
    sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('South')"));
    EXPECT_EQ(SitesGetCount(conn), 3);
    // No rows at all still count as one site, so callers never see 0.
    sql(QStringLiteral("DELETE FROM Sites"));
    EXPECT_EQ(SitesGetCount(conn), 1);
    EXPECT_EQ(prompts.count(), 0u);
    // PostgreSQL refuses to drop a table that others refer to unless told to CASCADE, a word
    // SQLite does not know here. The table has to be gone altogether, so that the count fails
    // instead of finding no rows.
    sql(isPg() ? QStringLiteral("DROP TABLE Sites CASCADE") : QStringLiteral("DROP TABLE Sites"));
    EXPECT_EQ(SitesGetCount(conn), 1);
    EXPECT_GE(prompts.count(), 1u) << "the data layer shows why";
}

// ---- failed reads grant nothing ----------------------------------------------------

TEST_P(OperatorTest, AClosedConnectionGrantsNothing)
{
    // A record that was never opened, so nothing can be read through it.
    mdlWyADOUtils::ADOConnectionInfo closed;
    GantvoLoadUserDetails(closed, Value("ann"), true, true);
    EXPECT_FALSE(CurrentUserSecurity.Valid);
    EXPECT_NE(CurrentUserSecurity.SecLevel, 90);
    // Failed tells an unreadable table from a refusal, which leaves it false.
    EXPECT_TRUE(CurrentUserSecurity.Failed);
    EXPECT_EQ(boxes(), QStringList{LoginReadFailedText()});
    EXPECT_EQ(boxes().first(), QStringLiteral("Unable to read the login rights of 'Gantro'."));

    // Silently: no box, still nothing granted.
    prompts.clear();
    // Unlike the refusal, a failed read is shown only when warnings are asked for.
    GantvoLoadUserDetails(closed, Value("ann"), false, false);
    EXPECT_FALSE(CurrentUserSecurity.Valid);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(OperatorTest, ARightsTableThatCannotBeReadGrantsNothingAndARecheckKeepsWhatWasHeld)
{
    // Level 80 beside an administrator is accepted as it stands, so the 80 checked later cannot
    // come from a promotion or the bootstrap.
    const qint32 ann = addOperator(Value("ann"), 80, false, 1);
    addOperator(Value("bob"), 95);
    // Renaming makes the reads fail but keeps the rows, so the same table can be brought back
    // later in the test.
    sql(QStringLiteral("ALTER TABLE EmployeeSecurity RENAME TO EmployeeSecurityGone"));
    GantvoLoadUserDetails(conn, Value("ann"), true, true);
    EXPECT_FALSE(CurrentUserSecurity.Valid);
    EXPECT_NE(CurrentUserSecurity.SecLevel, 90);
    // The rule's own box alone, naming the data's folder: the reads' raw
    // boxes go to the error log.
    const QString folder = dataFile().left(dataFile().lastIndexOf(QLatin1Char('/')) + 1);
    // The folder is cut after the last slash and keeps it: for "/data/GantroDAT.MDB" the box names
    // "/data/".
    EXPECT_EQ(boxes(), QStringList{LoginReadFailedText(folder)}) << "an unreadable table is no empty one";
    EXPECT_EQ(prompts.count(), 1u) << "no raw box of the data layer before it";
    EXPECT_EQ(LoginReadFailedText(folder),
              QStringLiteral("Unable to read the login rights of the data in '") + folder + QStringLiteral("'."));

    // Accepted while the table could be read; a later re-check that cannot
    // read it keeps the rights and the employee held.
    sql(QStringLiteral("ALTER TABLE EmployeeSecurityGone RENAME TO EmployeeSecurity"));
    GantvoLoadUserDetails(conn, Value("ann"), true, true);
    ASSERT_TRUE(CurrentUserSecurity.Valid);
    ASSERT_EQ(CurrentUserSecurity.SecLevel, 80);
    sql(QStringLiteral("ALTER TABLE EmployeeSecurity RENAME TO EmployeeSecurityGone"));
    prompts.clear();
    // Skip is off, so the table really is asked for and the read fails. With nobody accepted
    // before, this would grant nothing, as above; here the earlier rights stay.
    GantvoLoadUserDetails(conn, Value("ann"), false, false);
    EXPECT_TRUE(CurrentUserSecurity.Valid);
    EXPECT_EQ(CurrentUserSecurity.SecLevel, 80);
    // The failure is not marked on the rights that are kept, and the run goes on.
    EXPECT_FALSE(CurrentUserSecurity.Failed);
    EXPECT_EQ(CurrentUserEmployee.EmployeeID, ann);
    EXPECT_EQ(shell.endRunCalls, 0);
    // Gives the table its own name back, so that the test leaves the schema as it found it.
    sql(QStringLiteral("ALTER TABLE EmployeeSecurityGone RENAME TO EmployeeSecurity"));
}

// A refusal ends the run only when it takes the rights from an operator who had them; a first
// refusal at start-up leaves endRunCalls at 0.
TEST_P(OperatorTest, AnOperatorAcceptedEarlierAndNowRefusedEndsTheRunOnce)
{
    addOperator(Value("ann"), 80);
    // Bob keeps the table from being empty once ann is deleted. Without him her re-check would
    // meet the bootstrap and grant level 90 instead of refusing her.
    addOperator(Value("bob"), 95);
    GantvoLoadUserDetails(conn, Value("ann"), true, true);
    ASSERT_TRUE(CurrentUserSecurity.Valid);
    EXPECT_EQ(shell.endRunCalls, 0);

    sql(QStringLiteral("DELETE FROM EmployeeSecurity WHERE NTLogin = 'ann'"));
    // Silent and without skip: the refusal is shown all the same, and the program is ended exactly
    // once.
    GantvoLoadUserDetails(conn, Value("ann"), false, false);
    EXPECT_FALSE(CurrentUserSecurity.Valid);
    EXPECT_EQ(boxes(), QStringList{LoginRefusalCText(QStringLiteral("ann"))});
    EXPECT_EQ(shell.endRunCalls, 1);
}

} // namespace

// Needed for the TEST_P cases above to run; they run only for a suite that is instantiated.
GANTRO_DB_TEST_ENGINES(OperatorTest);
