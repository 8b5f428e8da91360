// Operator rights on a real data file: create, read and change a rights row,
// the read by login (any capitals, the operator's own account, quotes, blank
// logins), the list of all rows, and the refusals that write nothing. The
// same body runs on PostgreSQL from tests/entities/pg/.

#include "tests/entities/EntityDbFixture.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "entities/mdlGantroEntities.h"
#include "platform/os/Account.h"

#include <gtest/gtest.h>

using namespace mdlGantroEntities;
using mdlWyBaseRecords::AuditStamp;
using mdlWyBaseRecords::AuditStampMake;

namespace {

// Exercises the table of operator rights through its create, read, save, read-by-login and
// read-all functions, comparing what they return with what plain SQL finds in the table. Rows are
// keyed by the employee's number, which the tests choose themselves; no employee rows are needed.
// rights builds a record and addRights stores it under the desk stamp, after which a test reads,
// changes and saves it through the fixture's connection. Failed, Loaded and Valid are checked
// together in many places because callers need them to tell a missing row from a refused or broken
// call.
class EmpSecurityTest : public EntityDbFixture {
protected:
    // The record the employee editor passes once the operator entered rights.
    EmpSecurityEntity rights(qint32 employeeId, const QString& login, qint16 level = 75, bool canChangeSite = false)
    {
        EmpSecurityEntity s = EmpSecurityEntityInit();
        // Create and Set refuse a record that is not Valid, so the helper sets it and a test that
        // wants the refusal clears it.
        s.Valid = true;
        s.EmployeeID = employeeId;
        s.NTLogin = login;
        s.SecLevel = level;
        s.CanChangeSite = canChangeSite;
        return s;
    }

    void addRights(qint32 employeeId, const QString& login, qint16 level = 75)
    {
        EmpSecurityEntity s = rights(employeeId, login, level);
        s.Created = deskStamp();
        // Nothing is returned because the caller already knows the key. The login goes into the
        // message to show which of several seeded rows failed.
        EXPECT_FALSE(EmpSecurityEntityCreate(conn, s).Failed) << login.toStdString();
    }

    qint32 rowCount() { return count(QStringLiteral("SELECT COUNT(*) FROM EmployeeSecurity")); }
    vb::Value column(const QString& name, qint32 employeeId)
    {
        // The name is inserted into the SELECT as it stands, so an expression such as a CAST works
        // as well as a plain column.
        return scalar(
            QStringLiteral("SELECT %1 FROM EmployeeSecurity WHERE EmployeeID = %2").arg(name).arg(employeeId));
    }
};

// ---- Create, Get, Set ----------------------------------------------------------

TEST_P(EmpSecurityTest, CreateStoresTheRightsUnderTheEmployeesKeyAndReturnsTheRowAsInserted)
{
    EmpSecurityEntity s = rights(12, QStringLiteral("  jbloggs "), 90, true);
    const EmpSecurityEntity made = EmpSecurityEntityCreate(conn, s);
    ASSERT_FALSE(made.Failed);
    EXPECT_TRUE(made.Valid);
    EXPECT_TRUE(made.Loaded);
    EXPECT_EQ(made.EmployeeID, 12) << "the key is the employee's, not generated";
    EXPECT_EQ(made.NTLogin, QStringLiteral("jbloggs"));
    EXPECT_EQ(s.NTLogin, QStringLiteral("jbloggs")) << "the caller's record holds the trimmed login";
    EXPECT_TRUE(made.CanChangeSite);
    EXPECT_EQ(made.SecLevel, 90);
    // True is stored as -1 and not as 1, so SQL that looks for 1 would miss it. The cast gives a
    // plain number to compare with.
    EXPECT_EQ(column(QStringLiteral("CAST(CanChangeSite AS INTEGER)"), 12), vb::Value(-1));
    EXPECT_EQ(made.Created.By, operatorName());
    EXPECT_EQ(made.Created.At, vb::Value(at(2026, 12, 17, 10, 30)));
    EXPECT_EQ(made.Updated.By, made.Created.By);
    EXPECT_EQ(made.Updated.At, made.Created.At);
    EXPECT_EQ(s.Created.By, operatorName());

    // A separate read confirms that the record returned by Create agrees with the table.
    const EmpSecurityEntity read = EmpSecurityEntityGet(conn, 12, true);
    ASSERT_TRUE(read.Valid);
    EXPECT_EQ(read.NTLogin, made.NTLogin);
    EXPECT_EQ(read.SecLevel, 90);
    EXPECT_EQ(read.Created.At, made.Created.At);

    // No level and no login: both stored as Null and read back as 0 and empty.
    EmpSecurityEntity bare = rights(13, QString(), 0);
    // A level of 0 and an empty login are accepted, so an employee can have a rights row before
    // either is known.
    const EmpSecurityEntity none = EmpSecurityEntityCreate(conn, bare);
    ASSERT_FALSE(none.Failed);
    EXPECT_EQ(none.SecLevel, 0);
    EXPECT_TRUE(none.NTLogin.isEmpty());
    EXPECT_TRUE(column(QStringLiteral("SecLevel"), 13).isNull());
    EXPECT_TRUE(column(QStringLiteral("NTLogin"), 13).isNull());
    // The flag differs from the other two fields: false is stored as 0 and not as Null.
    EXPECT_EQ(column(QStringLiteral("CAST(CanChangeSite AS INTEGER)"), 13), vb::Value(0));
}

TEST_P(EmpSecurityTest, GetOfNoRowIsTheEmptyRecord)
{
    addRights(3, QStringLiteral("amy"));
    for (qint32 id : {0, -3, 999}) {
        const EmpSecurityEntity none = EmpSecurityEntityGet(conn, id, false);
        EXPECT_FALSE(none.Valid) << id;
        EXPECT_FALSE(none.Loaded) << id;
        EXPECT_FALSE(none.Failed) << id;
        // The key asked for is not echoed, so even the read of 999 returns 0, and a caller can
        // test the key alone.
        EXPECT_EQ(none.EmployeeID, 0) << id;
    }
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(EmpSecurityTest, SetWritesTheRightsAndReturnsTheRowAsTheWriteStoredIt)
{
    addRights(4, QStringLiteral("bob"), 50);
    EmpSecurityEntity s = EmpSecurityEntityGet(conn, 4, false);
    ASSERT_TRUE(s.Valid);
    s.NTLogin = QStringLiteral(" Robert ");
    s.SecLevel = 90;
    s.CanChangeSite = true;
    // This stamp differs from both desk1 and the operator at 10:30, so the checks below show which
    // source was used.
    const AuditStamp given = AuditStampMake(vb::Value(at(2026, 12, 17, 11)), vb::Value(QStringLiteral("admin")));

    const EmpSecurityEntity saved = EmpSecurityEntitySet(conn, s, given);
    ASSERT_FALSE(saved.Failed);
    EXPECT_TRUE(saved.Valid);
    EXPECT_TRUE(saved.Loaded);
    EXPECT_EQ(saved.EmployeeID, 4);
    EXPECT_EQ(saved.NTLogin, QStringLiteral("Robert"));
    EXPECT_EQ(s.NTLogin, QStringLiteral("Robert"));
    EXPECT_EQ(saved.SecLevel, 90);
    EXPECT_TRUE(saved.CanChangeSite);
    EXPECT_EQ(saved.Updated.By, vb::Value(QStringLiteral("admin")));
    EXPECT_EQ(saved.Updated.At, vb::Value(at(2026, 12, 17, 11)));
    EXPECT_EQ(saved.Created.By, vb::Value(QStringLiteral("desk1"))) << "a Set never touches Created";
    EXPECT_EQ(s.Updated.By, vb::Value(QStringLiteral("admin")));
    // The save changed the row in place and did not add a second one.
    EXPECT_EQ(rowCount(), 1);

    // The row as stored: a level of 0 and an empty login go in as Null.
    s.SecLevel = 0;
    // The same record is saved again, this time clearing both fields, which must overwrite Robert
    // and 90 with Null and not leave them standing.
    s.NTLogin = QString();
    const EmpSecurityEntity cleared = EmpSecurityEntitySet(conn, s, AuditStamp{});
    ASSERT_FALSE(cleared.Failed);
    EXPECT_EQ(cleared.SecLevel, 0);
    EXPECT_TRUE(cleared.NTLogin.isEmpty());
    EXPECT_TRUE(column(QStringLiteral("SecLevel"), 4).isNull());
    EXPECT_TRUE(column(QStringLiteral("NTLogin"), 4).isNull());
    EXPECT_EQ(cleared.Updated.By, operatorName());
    EXPECT_EQ(cleared.Updated.At, vb::Value(at(2026, 12, 17, 10, 30)));
    // The returned record and a fresh read must agree, or the editor would go on with a stamp that
    // the table does not hold.
    EXPECT_EQ(EmpSecurityEntityGet(conn, 4, false).Updated.At, cleared.Updated.At);
}

TEST_P(EmpSecurityTest, ALevelA16BitNumberCannotHoldReadsAsNone)
{
    addRights(5, QStringLiteral("cat"));
    // The value is written by SQL because the record's level is a 16-bit number, at most 32767.
    // Merely cutting 70000 to 16 bits would give 70000 - 65536 = 4464, a level nobody granted; the
    // read has to give 0 instead, while the row itself stays valid.
    sql(QStringLiteral("UPDATE EmployeeSecurity SET SecLevel = 70000 WHERE EmployeeID = 5"));
    const EmpSecurityEntity s = EmpSecurityEntityGet(conn, 5, false);
    EXPECT_TRUE(s.Valid);
    EXPECT_EQ(s.SecLevel, 0);
}

// ---- the read by login -----------------------------------------------------------

TEST_P(EmpSecurityTest, ALoginIsFoundInAnyCapitalsButAsGivenAndNeverWhenBlank)
{
    addRights(1, QStringLiteral("JBloggs"), 90);
    addRights(2, QStringLiteral("o'brien"), 50);
    addRights(3, QString(), 75);
    // Two rows without a login must be able to stand side by side, although a login that is filled
    // in may belong to one row only.
    addRights(4, QString(), 75); // several employees without a login
    // Create would trim the blanks and store Null, so only direct SQL can produce this row. It
    // carries the highest level, which a blank login must not obtain.
    sql(QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin, SecLevel) VALUES (6, '  ', 99)"));

    struct Case {
        vb::Value login;
        qint32 employee; // 0: none found
    };
    // The whole login has to match and only capitals are ignored. Create and Set trim a login, but
    // the lookup does not, so a caller holding "jbloggs " has to trim it first. The underscore and
    // percent cases would find row 1 if the text were used as a pattern.
    const Case cases[] = {
        {vb::Value(QStringLiteral("JBloggs")), 1},
        {vb::Value(QStringLiteral("jbloggs")), 1},
        {vb::Value(QStringLiteral("JBLOGGS")), 1},
        {vb::Value(QStringLiteral("jBlOgGs")), 1},
        {vb::Value(QStringLiteral(" jbloggs")), 0}, // the login is not trimmed
        {vb::Value(QStringLiteral("jbloggs ")), 0},
        {vb::Value(QStringLiteral("jblogg")), 0},
        {vb::Value(QStringLiteral("jbloggs2")), 0},
        {vb::Value(QStringLiteral("jblogg_")), 0}, // no wildcards
        {vb::Value(QStringLiteral("jblogg%")), 0},
        {vb::Value(QStringLiteral("o'brien")), 2},
        {vb::Value(QStringLiteral("O'Brien")), 2},
        {vb::Value(QStringLiteral("x' OR '1'='1")), 0},
        {vb::Value(QString()), 0},
        {vb::Value(QStringLiteral("  ")), 0}, // blank: no query, not the row stored with blanks
        {vb::Value::null(), 0},
        {vb::Value(), 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const EmpSecurityEntity s = EmpSecurityEntityGetByLogin(conn, c.login);
        EXPECT_EQ(s.EmployeeID, c.employee) << "case #" << i;
        // Finding nothing is an ordinary answer: Loaded and Valid are false, but Failed stays
        // false as well.
        EXPECT_EQ(s.Loaded, c.employee > 0) << "case #" << i;
        EXPECT_EQ(s.Valid, c.employee > 0) << "case #" << i;
        EXPECT_FALSE(s.Failed) << "case #" << i;
    }
    // The login comes back as JBloggs, in the capitals of the row and not in those of the
    // question.
    EXPECT_EQ(EmpSecurityEntityGetByLogin(conn, vb::Value(QStringLiteral("JBLOGGS"))).NTLogin, QStringLiteral("JBloggs"))
        << "the row as stored";
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(EmpSecurityTest, ALoginHoldingBackslashesAndQuotesIsFoundExactlyWhateverTheServerDefault)
{
    // After C++ unescaping, the first login holds one backslash before its quote and the second
    // holds two. A server that reads backslashes as escapes would see the end of the text in a
    // different place for each.
    const QString logins[] = {QStringLiteral("x\\' OR 1=1 --"), QStringLiteral("y\\\\' OR 1=1 --"),
                              QStringLiteral("'; DROP TABLE Companies; --")};
    for (int i = 0; i < 3; ++i)
        addRights(i + 1, logins[i], 50);
    addRights(9, QStringLiteral("plain"), 10);
    // Counted before the lookups, because the third login contains a DROP TABLE for this table; an
    // equal count afterwards shows that it was handled as text only.
    const qint32 companies = count(QStringLiteral("SELECT COUNT(*) FROM Companies"));
    // The rows were stored under the former setting, so the lookups below have to find them after
    // the change of default.
    reopenWithBackslashEscapesByDefault();
    // A fatal failure inside a helper ends only the helper, so the test has to check for it and
    // stop here itself.
    if (HasFatalFailure())
        return;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(EmpSecurityEntityGetByLogin(conn, vb::Value(logins[i])).EmployeeID, i + 1) << logins[i].toStdString();
        // One blank more must find nothing, which rules out a match that ignores the end of the
        // text.
        EXPECT_EQ(EmpSecurityEntityGetByLogin(conn, vb::Value(logins[i] + QLatin1Char(' '))).EmployeeID, 0);
    }
    EXPECT_EQ(EmpSecurityEntityGetByLogin(conn, vb::Value(QStringLiteral("x\\' OR 1=1 --x"))).EmployeeID, 0);
    // Three special logins and the plain one make four, so no lookup added or removed a row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EmployeeSecurity")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Companies")), companies);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(EmpSecurityTest, TheOperatorsOwnAccountFindsItsRowStoredInOtherCapitals)
{
    const QString account = os::userName();
    // A blank login is answered with no row, so without an account name the test could not show
    // anything.
    ASSERT_FALSE(account.isEmpty());
    addRights(8, account.toUpper(), 90);
    // The second row makes sure that the account is found by its login and not because it is the
    // only entry.
    addRights(9, QStringLiteral("someone.else"), 50);
    // The operator's id has to agree with the system account apart from capitals, since the row
    // was stored under the account name in upper case.
    const EmpSecurityEntity s = EmpSecurityEntityGetByLogin(conn, mdlGantroCommon::CurrentOperatorId());
    EXPECT_TRUE(s.Loaded);
    EXPECT_EQ(s.EmployeeID, 8);
    EXPECT_EQ(s.SecLevel, 90);
}

// ---- all rows ------------------------------------------------------------------------

TEST_P(EmpSecurityTest, AllRowsComeInKeyOrderAndAnEmptyTableGivesOneEmptyElement)
{
    // This has to run before any row is added. An empty table still gives a list of one, so
    // callers must look at Loaded and not at the size.
    const QList<EmpSecurityEntity> none = EmpSecurityEntityGetAll(conn);
    ASSERT_EQ(none.size(), 1);
    EXPECT_FALSE(none.first().Loaded);
    EXPECT_FALSE(none.first().Valid);
    EXPECT_FALSE(none.first().Failed);

    // The keys are added as 30, 7, 15, so the order 7, 15, 30 below cannot come from the order of
    // insertion.
    addRights(30, QStringLiteral("zed"));
    addRights(7, QStringLiteral("amy"));
    // An employee without a login still belongs in the list.
    addRights(15, QString());
    const QList<EmpSecurityEntity> all = EmpSecurityEntityGetAll(conn);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].EmployeeID, 7);
    EXPECT_EQ(all[1].EmployeeID, 15);
    EXPECT_EQ(all[2].EmployeeID, 30);
    for (const EmpSecurityEntity& s : all) {
        EXPECT_TRUE(s.Loaded);
        EXPECT_TRUE(s.Valid);
        EXPECT_FALSE(s.Failed);
    }
    EXPECT_EQ(all[0].NTLogin, QStringLiteral("amy"));
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(EmpSecurityTest, RightsThatCannotBeReadAreNoEmptyTable)
{
    addRights(1, QStringLiteral("amy"));
    // This connection is never opened, which gives a read that cannot even start.
    mdlWyADOUtils::ADOConnectionInfo closed;
    const QList<EmpSecurityEntity> unread = EmpSecurityEntityGetAll(closed);
    ASSERT_EQ(unread.size(), 1);
    EXPECT_FALSE(unread.first().Loaded);
    // Size and Loaded look just as they do for an empty table; Failed is the only field that tells
    // the two apart.
    EXPECT_TRUE(unread.first().Failed) << "a caller must not take it for a table without operators";

    // Here the connection works and the query itself fails. Nothing after this point may use the
    // table.
    sql(QStringLiteral("DROP TABLE EmployeeSecurity"));
    const QList<EmpSecurityEntity> gone = EmpSecurityEntityGetAll(conn);
    ASSERT_EQ(gone.size(), 1);
    EXPECT_TRUE(gone.first().Failed);
    EXPECT_GE(prompts.count(), 1u) << "the getter shows the provider's error";
}

// ---- refusals ----------------------------------------------------------------------------

TEST_P(EmpSecurityTest, LoginLengthKeyAndValidityRulesRefuseTheWriteAndWriteNothing)
{
    addRights(1, QStringLiteral("amy"));
    struct Case {
        const char* what;
        // A plain function pointer again, so the lambdas below cannot capture anything from the
        // test.
        void (*change)(EmpSecurityEntity&);
        bool accepted;
    };
    // The limit of 32 applies after trimming: 2 + 32 + 2 = 36 characters with blanks are accepted,
    // while 33 without blanks are refused. The cases for the key change the record's EmployeeID,
    // so they overwrite the number taken from nextKey.
    const Case cases[] = {
        {"32 characters", [](EmpSecurityEntity& s) { s.NTLogin = QString(32, QLatin1Char('b')); }, true},
        {"32 characters inside blanks", [](EmpSecurityEntity& s) { s.NTLogin = QStringLiteral("  ") + QString(32, QLatin1Char('c')) + QStringLiteral("  "); }, true},
        {"33 characters", [](EmpSecurityEntity& s) { s.NTLogin = QString(33, QLatin1Char('d')); }, false},
        {"no key", [](EmpSecurityEntity& s) { s.EmployeeID = 0; }, false},
        {"negative key", [](EmpSecurityEntity& s) { s.EmployeeID = -1; }, false},
        {"not valid", [](EmpSecurityEntity& s) { s.Valid = false; }, false},
    };
    // Starting at 100 keeps new rows clear of employee 1, so a refusal cannot come from a key
    // already in use.
    qint32 nextKey = 100;
    for (const Case& c : cases) {
        const qint32 before = rowCount();
        EmpSecurityEntity fresh = rights(nextKey++, QStringLiteral("new.login"));
        c.change(fresh);
        const EmpSecurityEntity made = EmpSecurityEntityCreate(conn, fresh);
        EXPECT_EQ(made.Failed, !c.accepted) << c.what;
        EXPECT_EQ(made.Valid, c.accepted) << c.what;
        EXPECT_EQ(rowCount(), before + (c.accepted ? 1 : 0)) << c.what;
        // The new row has to go before the save below, because that gives row 1 the same login.
        // With 32 times b still held by row 100, the save would be refused for the clash and not
        // judged by its length.
        if (c.accepted)
            sql(QStringLiteral("DELETE FROM EmployeeSecurity WHERE EmployeeID = %1").arg(made.EmployeeID));

        EmpSecurityEntity s = EmpSecurityEntityGet(conn, 1, false);
        // Taken before the save, because a successful save writes its stamp into this record.
        const AuditStamp updatedBefore = s.Updated;
        c.change(s);
        const EmpSecurityEntity saved = EmpSecurityEntitySet(conn, s, AuditStamp{});
        EXPECT_EQ(saved.Failed, !c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_FALSE(saved.Valid) << c.what;
            EXPECT_EQ(s.Updated.By, updatedBefore.By) << c.what;
        }
    }
    // The second case was the last one accepted, so its login must have survived all the refusals
    // after it.
    EXPECT_EQ(EmpSecurityEntityGet(conn, 1, false).NTLogin, QString(32, QLatin1Char('c')));
    EXPECT_EQ(prompts.count(), 0u) << "refusals are silent";
}

TEST_P(EmpSecurityTest, ASecondRowForAnEmployeeOrALoginTakenInOtherCapitalsIsRefusedWhole)
{
    addRights(1, QStringLiteral("amy"), 50);
    addRights(2, QStringLiteral("bob"), 50);
    const qint32 before = rowCount();

    // A second row for employee 1.
    EmpSecurityEntity again = rights(1, QStringLiteral("amy2"), 99);
    // The login amy2 is free, so the key that is already taken is the only reason for the refusal.
    EmpSecurityEntity made = EmpSecurityEntityCreate(conn, again);
    EXPECT_TRUE(made.Failed);
    EXPECT_FALSE(made.Valid);
    EXPECT_EQ(rowCount(), before);
    EXPECT_EQ(EmpSecurityEntityGet(conn, 1, false).SecLevel, 50) << "the first row is untouched";

    // A new row with a login another row has, in other capitals.
    EmpSecurityEntity clash = rights(3, QStringLiteral("AMY"), 99);
    // Now the key is free and only the login clashes, since AMY and amy count as the same one.
    made = EmpSecurityEntityCreate(conn, clash);
    EXPECT_TRUE(made.Failed);
    EXPECT_EQ(rowCount(), before);

    // A Set taking another row's login: nothing of the row changes.
    EmpSecurityEntity bob = EmpSecurityEntityGet(conn, 2, false);
    bob.NTLogin = QStringLiteral("Amy");
    // The level changes along with the login, so a save that stored the harmless part and dropped
    // the rest would show up as 99.
    bob.SecLevel = 99;
    const EmpSecurityEntity saved = EmpSecurityEntitySet(conn, bob, AuditStamp{});
    EXPECT_TRUE(saved.Failed);
    EXPECT_FALSE(saved.Valid);
    const EmpSecurityEntity stored = EmpSecurityEntityGet(conn, 2, false);
    EXPECT_EQ(stored.NTLogin, QStringLiteral("bob"));
    EXPECT_EQ(stored.SecLevel, 50);
    EXPECT_EQ(stored.Updated.By, vb::Value(QStringLiteral("desk1")));

    // A change of case of its own login is a change the row takes.
    EmpSecurityEntity amy = EmpSecurityEntityGet(conn, 1, false);
    // The row must not be taken for its own rival: amy and Amy are equal when capitals are
    // ignored, but here both belong to employee 1.
    amy.NTLogin = QStringLiteral("Amy");
    const EmpSecurityEntity renamed = EmpSecurityEntitySet(conn, amy, AuditStamp{});
    ASSERT_FALSE(renamed.Failed);
    EXPECT_EQ(renamed.NTLogin, QStringLiteral("Amy"));
    EXPECT_EQ(column(QStringLiteral("NTLogin"), 1), vb::Value(QStringLiteral("Amy")));
}

TEST_P(EmpSecurityTest, SetForAnEmployeeWithoutARowWritesNothing)
{
    EmpSecurityEntity s = rights(42, QStringLiteral("nobody"));
    // A save does not turn into a create when the row is missing, so the caller has to know which
    // of the two it needs.
    const EmpSecurityEntity saved = EmpSecurityEntitySet(conn, s, AuditStamp{});
    EXPECT_TRUE(saved.Failed);
    EXPECT_FALSE(saved.Valid);
    EXPECT_FALSE(saved.Loaded);
    EXPECT_EQ(rowCount(), 0);
}

} // namespace

// Without an instantiation GoogleTest would not run the parameterised bodies above.
GANTRO_DB_TEST_ENGINES(EmpSecurityTest);
