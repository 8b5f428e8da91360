// Companies on a real data file: read, create and change, and the name check
// that keeps names unique without regard to case. The same body runs on
// PostgreSQL from tests/entities/pg/.

#include "tests/entities/EntityDbFixture.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "entities/mdlGantroEntities.h"

#include <gtest/gtest.h>

using namespace mdlGantroEntities;
using mdlWyBaseRecords::AuditStamp;
using mdlWyBaseRecords::AuditStampMake;

namespace {

// Runs creating, reading, changing and name-checking a company against a live database, once for
// each engine the suite is instantiated with. A test builds a record with one of the two helpers,
// passes it through the entity functions, then compares the returned entity and often the raw
// table columns too, because a fault shared by writing and reading would cancel out in the entity
// alone. The tests lean on the fixture's connection, its fixed clock and its prompt recorder.
// Prompt counts add up over a test, so the order of the failing calls matters.
class CompanyTest : public EntityDbFixture {
protected:
    // Every field filled, Mob and EMail too (they have no column).
    CompanyEntity fullCompany(const QString& name)
    {
        CompanyEntity c = CompanyEntityInit();
        // Create refuses a record whose Valid is false, so tests that want that refusal clear the
        // flag again afterwards. Both stamps stay unset here, which makes Create fill them from
        // the operator and the clock.
        c.Valid = true;
        c.CompanyName = name;
        c.Address.Addr1 = QStringLiteral("1 High Street");
        c.Address.Addr2 = QStringLiteral("Old Town");
        c.Address.Addr3 = QStringLiteral("Bristol");
        c.Address.PostCode = QStringLiteral("BS1 1AA");
        c.Address.County = QStringLiteral("Avon");
        c.Address.Country = QStringLiteral("England");
        c.Contact.Tel = QStringLiteral("0117 000 0001");
        c.Contact.Fax = QStringLiteral("0117 000 0002");
        c.Contact.WWW = QStringLiteral("www.example.co.uk");
        c.Contact.Mob = QStringLiteral("07700 900000");
        c.Contact.EMail = QStringLiteral("info@example.co.uk");
        c.CompUser1 = QStringLiteral("u1");
        c.CompUser2 = QStringLiteral("u2");
        c.CompUser3 = QStringLiteral("u3");
        c.CompUser4 = QStringLiteral("u4");
        c.CompUser5 = QStringLiteral("u5");
        return c;
    }

    // A company stored by desk1 on 1 December; returns its number.
    qint32 addCompany(const QString& name)
    {
        CompanyEntity c = CompanyEntityInit();
        c.Valid = true;
        c.CompanyName = name;
        // A creation stamp of desk1 on 1 December differs in both name and time from the
        // operator's on 17 December, so a later test can tell which stamp a row carries. Create
        // uses it for UpdatedBy as well, and the refusal tests rely on that.
        c.Created = deskStamp();
        const CompanyEntity made = CompanyEntityCreate(conn, c);
        // EXPECT and not ASSERT, because a gtest ASSERT can only return from a void function.
        // After a failed create the caller still goes on, with whatever number came back.
        EXPECT_FALSE(made.Failed) << name.toStdString();
        return made.CompanyID;
    }

    // Counts the organisation's own row too, so compare it with an earlier count and not with a
    // fixed number.
    qint32 companyCount() { return count(QStringLiteral("SELECT COUNT(*) FROM Companies")); }
    vb::Value column(const QString& name, qint32 id)
    {
        // Reads the table directly, so a Null stays distinguishable from an empty string. The name
        // goes into the SQL as an identifier, not as a quoted value: pass only column names
        // written in the test.
        return scalar(QStringLiteral("SELECT %1 FROM Companies WHERE CompanyID = %2").arg(name).arg(id));
    }

};

// ---- Create and Get ------------------------------------------------------------------

TEST_P(CompanyTest, CreateStoresTheFifteenColumnsAndReturnsTheCompanyAsStored)
{
    // Not const: Create writes the stamps it used back into the caller's record, which the last
    // two checks read.
    CompanyEntity c = fullCompany(QStringLiteral("Acme Ltd"));
    const CompanyEntity made = CompanyEntityCreate(conn, c);
    ASSERT_FALSE(made.Failed);
    ASSERT_TRUE(made.Valid);
    EXPECT_TRUE(made.Loaded);
    EXPECT_GT(made.CompanyID, 1) << "company 1 is the organisation itself";
    EXPECT_EQ(made.CompanyName, QStringLiteral("Acme Ltd"));
    EXPECT_EQ(made.Address.Addr1, c.Address.Addr1);
    EXPECT_EQ(made.Address.Addr2, c.Address.Addr2);
    EXPECT_EQ(made.Address.Addr3, c.Address.Addr3);
    // The post code and county would still compare equal here if writing and reading both swapped
    // their columns, hence the direct column reads further down.
    EXPECT_EQ(made.Address.PostCode, c.Address.PostCode);
    EXPECT_EQ(made.Address.County, c.Address.County);
    EXPECT_EQ(made.Address.Country, c.Address.Country);
    EXPECT_EQ(made.Contact.Tel, c.Contact.Tel);
    EXPECT_EQ(made.Contact.Fax, c.Contact.Fax);
    EXPECT_EQ(made.Contact.WWW, c.Contact.WWW);
    EXPECT_TRUE(made.Contact.Mob.isEmpty()) << "no column holds it";
    EXPECT_TRUE(made.Contact.EMail.isEmpty()) << "no column holds it";
    EXPECT_EQ(made.CompUser1, QStringLiteral("u1"));
    EXPECT_EQ(made.CompUser5, QStringLiteral("u5"));
    // The column pairs are not mixed up: the post code and county land where they belong.
    EXPECT_EQ(column(QStringLiteral("CompPostCode"), made.CompanyID), vb::Value(QStringLiteral("BS1 1AA")));
    EXPECT_EQ(column(QStringLiteral("CompCounty"), made.CompanyID), vb::Value(QStringLiteral("Avon")));

    const vb::Value by = operatorNow().By;
    EXPECT_EQ(made.Created.By, by);
    // An exact time can be compared only because the clock stands still at 10:30 on 17 December.
    EXPECT_EQ(made.Created.At, vb::Value(at(2026, 12, 17, 10, 30)));
    EXPECT_EQ(made.Updated.By, by);
    EXPECT_EQ(made.Updated.At, made.Created.At);
    EXPECT_EQ(c.Created.By, by) << "the caller's record holds the stamp used";
    EXPECT_EQ(c.Updated.By, by);
}

TEST_P(CompanyTest, BlankPartsAreStoredAsNullAndReadBackEmpty)
{
    CompanyEntity c = CompanyEntityInit();
    c.Valid = true;
    c.CompanyName = QStringLiteral("Bare Ltd");
    // One filled part among the blank ones shows that blanks become Null one by one and do not
    // take a filled neighbour with them.
    c.Address.PostCode = QStringLiteral("AB1 2CD");
    const CompanyEntity made = CompanyEntityCreate(conn, c);
    ASSERT_FALSE(made.Failed);
    // The entity reads a Null back as an empty string, so only the raw column can show that Null
    // was stored and not ''.
    for (const char* col : {"CompAddr1", "CompAddr2", "CompAddr3", "CompCounty", "CompCountry", "CompTel", "CompFax",
                            "CompWWW", "CompUser1", "CompUser5"})
        EXPECT_TRUE(column(QLatin1String(col), made.CompanyID).isNull()) << col;
    EXPECT_TRUE(made.Address.Addr1.isEmpty());
    EXPECT_TRUE(made.CompUser3.isEmpty());
    EXPECT_EQ(made.Address.PostCode, QStringLiteral("AB1 2CD"));
}

TEST_P(CompanyTest, CreateRefusesAnInvalidOrNamelessCompanyButTakesANameOfBlanks)
{
    const qint32 before = companyCount();
    // Each refused record has a single defect: this one is Valid but has no name, the next has a
    // name but is not Valid.
    CompanyEntity nameless = fullCompany(QString());
    EXPECT_TRUE(CompanyEntityCreate(conn, nameless).Failed);
    EXPECT_TRUE(nameless.Created.By.isNull()) << "a refused company keeps its stamps";
    CompanyEntity invalid = fullCompany(QStringLiteral("Invalid Ltd"));
    invalid.Valid = false;
    EXPECT_TRUE(CompanyEntityCreate(conn, invalid).Failed);
    // One count covers both refusals; a row added by either would show here.
    EXPECT_EQ(companyCount(), before);

    // The entity does not trim: blanks are a name here (the name check refuses them).
    CompanyEntity blanks = fullCompany(QStringLiteral("   "));
    const CompanyEntity made = CompanyEntityCreate(conn, blanks);
    EXPECT_FALSE(made.Failed);
    EXPECT_EQ(made.CompanyName, QStringLiteral("   "));
    EXPECT_EQ(companyCount(), before + 1);
    // Covers all three calls: a refusal is told through Failed alone, without a prompt.
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(CompanyTest, GetReadsTheOrganisationAndGivesTheEmptyCompanyForNoRow)
{
    const CompanyEntity own = CompanyEntityGet(conn, 1, false);
    ASSERT_TRUE(own.Valid);
    EXPECT_EQ(own.CompanyName, QStringLiteral("Our Organisation"));
    EXPECT_EQ(own.Created.By, vb::Value(QStringLiteral("System")));
    // Zero and a negative number are no keys, and 999 lies beyond the few rows of the test's data
    // file.
    for (qint32 id : {0, -1, 999}) {
        for (bool names : {false, true}) {
            const CompanyEntity none = CompanyEntityGet(conn, id, names);
            EXPECT_FALSE(none.Valid) << id;
            EXPECT_FALSE(none.Loaded) << id;
            // A missing row is not an error: Failed stays false and the caller has to look at
            // Valid.
            EXPECT_FALSE(none.Failed) << id;
            EXPECT_EQ(none.CompanyID, 0) << id;
        }
    }
    CompanyEntity c = fullCompany(QStringLiteral("Named Ltd"));
    const qint32 id = CompanyEntityCreate(conn, c).CompanyID;
    // The last argument must not change the company's own fields, so both forms are read and
    // compared.
    const CompanyEntity plain = CompanyEntityGet(conn, id, false);
    const CompanyEntity named = CompanyEntityGet(conn, id, true);
    EXPECT_EQ(plain.CompanyName, named.CompanyName);
    EXPECT_EQ(plain.Address.Addr3, named.Address.Addr3);
    EXPECT_EQ(plain.CompUser2, named.CompUser2);
}

TEST_P(CompanyTest, ANameThatDiffersOnlyInCaseIsRefusedByTheDataFileAndAddsNoRow)
{
    addCompany(QStringLiteral("ACME"));
    const qint32 before = companyCount();
    CompanyEntity c = fullCompany(QStringLiteral("acme"));
    const CompanyEntity r = CompanyEntityCreate(conn, c);
    EXPECT_TRUE(r.Failed);
    EXPECT_FALSE(r.Valid);
    EXPECT_EQ(companyCount(), before);
    // Only the refused record has this address, since addCompany leaves the address blank. Zero
    // rows therefore shows that no part of it landed, not even on the existing ACME row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Companies WHERE CompAddr1 = '1 High Street'")), 0);
}

// ---- Set -----------------------------------------------------------------------------

TEST_P(CompanyTest, SetWritesTheCompanyAndTheStampGivenButNeverCreated)
{
    const qint32 id = addCompany(QStringLiteral("Beta Ltd"));
    CompanyEntity c = CompanyEntityGet(conn, id, false);
    c.CompanyName = QStringLiteral("Beta Holdings");
    c.Address.Addr1 = QStringLiteral("2 Low Road");
    c.Contact.WWW = QStringLiteral("beta.example");
    c.CompUser4 = QStringLiteral("gold");
    c.Contact.Mob = QStringLiteral("07700 900001");
    // A false creation stamp that Set has to ignore; the saved row must still show desk1 and 1
    // December at 9:00.
    c.Created = AuditStampMake(vb::Value(at(2020, 1, 1)), vb::Value(QStringLiteral("forger")));
    // 11:00 is not the fixed clock's 10:30, so a Set that used the operator's stamp in place of
    // the given one would be caught.
    const AuditStamp given = AuditStampMake(vb::Value(at(2026, 12, 17, 11)), vb::Value(QStringLiteral("jbloggs")));

    const CompanyEntity saved = CompanyEntitySet(conn, c, given);
    ASSERT_FALSE(saved.Failed);
    ASSERT_TRUE(saved.Valid);
    EXPECT_EQ(saved.CompanyID, id);
    EXPECT_EQ(saved.CompanyName, QStringLiteral("Beta Holdings"));
    EXPECT_EQ(saved.Address.Addr1, QStringLiteral("2 Low Road"));
    EXPECT_EQ(saved.Contact.WWW, QStringLiteral("beta.example"));
    EXPECT_EQ(saved.CompUser4, QStringLiteral("gold"));
    EXPECT_TRUE(saved.Contact.Mob.isEmpty());
    EXPECT_EQ(saved.Updated.By, vb::Value(QStringLiteral("jbloggs")));
    EXPECT_EQ(saved.Updated.At, vb::Value(at(2026, 12, 17, 11)));
    EXPECT_EQ(saved.Created.By, vb::Value(QStringLiteral("desk1")));
    EXPECT_EQ(saved.Created.At, vb::Value(at(2026, 12, 1, 9)));
    // Set also writes the stamp into the caller's record, so that record now carries jbloggs into
    // the second Set.
    EXPECT_EQ(c.Updated.By, vb::Value(QStringLiteral("jbloggs")));

    // Clearing a part stores Null; a stamp without By is the operator and now.
    c.Address.Addr1.clear();
    // The record still holds jbloggs at 11:00 from the first Set. Getting the operator at 10:30
    // shows that an empty stamp does not fall back on the one in the record.
    const CompanyEntity again = CompanyEntitySet(conn, c, AuditStamp{});
    ASSERT_FALSE(again.Failed);
    EXPECT_TRUE(column(QStringLiteral("CompAddr1"), id).isNull());
    EXPECT_EQ(again.Updated.By, operatorNow().By);
    EXPECT_EQ(again.Updated.At, vb::Value(at(2026, 12, 17, 10, 30)));
}

TEST_P(CompanyTest, SetRefusesAnInvalidKeylessOrNamelessCompanyAndLeavesRowAndStamp)
{
    const qint32 id = addCompany(QStringLiteral("Gamma Ltd"));
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; a
        // capturing one would not convert.
        void (*spoil)(CompanyEntity&);
    };
    const Case cases[] = {
        {"not valid", [](CompanyEntity& c) { c.Valid = false; }},
        {"no key", [](CompanyEntity& c) { c.CompanyID = 0; }},
        {"no name", [](CompanyEntity& c) { c.CompanyName.clear(); }},
    };
    for (const Case& cs : cases) {
        // Read afresh for each case, so that one case's damage does not carry over and each
        // refusal has a single cause.
        CompanyEntity c = CompanyEntityGet(conn, id, false);
        const AuditStamp before = c.Updated;
        // A real change goes along with each refused call, so a write that slipped through would
        // show in the CompAddr1 check after the loop.
        c.Address.Addr1 = QStringLiteral("changed");
        cs.spoil(c);
        const CompanyEntity r = CompanyEntitySet(conn, c, AuditStampMake(vb::Value(at(2026, 12, 17, 12)), vb::Value(QStringLiteral("x"))));
        EXPECT_TRUE(r.Failed) << cs.what;
        EXPECT_FALSE(r.Valid) << cs.what;
        EXPECT_EQ(c.Updated.By, before.By) << cs.what;
    }
    EXPECT_TRUE(column(QStringLiteral("CompAddr1"), id).isNull());
    EXPECT_EQ(column(QStringLiteral("UpdatedBy"), id), vb::Value(QStringLiteral("desk1")));
}

TEST_P(CompanyTest, SetOfACompanyGoneOrUnopenableFails)
{
    const qint32 id = addCompany(QStringLiteral("Delta Ltd"));
    CompanyEntity c = CompanyEntityGet(conn, id, false);
    sql(QStringLiteral("DELETE FROM Companies WHERE CompanyID = %1").arg(id));
    EXPECT_TRUE(CompanyEntitySet(conn, c, AuditStamp{}).Failed) << "deleted at another desk";
    // Set must not bring the deleted company back by inserting it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Companies WHERE CompanyID = %1").arg(id)), 0);

    // The view reads company 1 but the table the Set opens is not there under its name.
    CompanyEntity own = CompanyEntityGet(conn, 1, false);
    sql(QStringLiteral("ALTER TABLE Companies RENAME TO CompaniesElsewhere"));
    // Confirms the premise: the view still answers after the rename, so the failure below comes
    // from opening the table and not from a broken read.
    ASSERT_TRUE(CompanyEntityGet(conn, 1, false).Valid);
    own.Address.Addr1 = QStringLiteral("never stored");
    const CompanyEntity r = CompanyEntitySet(conn, own, AuditStamp{});
    EXPECT_TRUE(r.Failed);
    EXPECT_FALSE(r.Valid);
    EXPECT_GE(prompts.count(), 1u) << "the getter shows the provider's error";
    // The row is read under the table's new name to show that the refused address did not reach
    // it.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT CompAddr1 FROM CompaniesElsewhere WHERE CompanyID = 1")).isNull());
}

TEST_P(CompanyTest, ARenameOntoAnotherCompanysNameChangesNothingAtAll)
{
    addCompany(QStringLiteral("Epsilon"));
    const qint32 id = addCompany(QStringLiteral("Zeta"));
    CompanyEntity c = CompanyEntityGet(conn, id, false);
    // Differs from the stored Epsilon only in case, so the rename collides only if names are
    // compared without regard to case.
    c.CompanyName = QStringLiteral("EPSILON");
    // This change would be acceptable by itself. It has to be dropped with the name, since a Set
    // is stored whole or not at all.
    c.Address.Addr1 = QStringLiteral("must not land");
    EXPECT_TRUE(CompanyEntitySet(conn, c, AuditStamp{}).Failed);
    EXPECT_EQ(column(QStringLiteral("CompanyName"), id), vb::Value(QStringLiteral("Zeta")));
    EXPECT_TRUE(column(QStringLiteral("CompAddr1"), id).isNull());
    EXPECT_EQ(column(QStringLiteral("UpdatedBy"), id), vb::Value(QStringLiteral("desk1")));
}

// ---- name check --------------------------------------------------------------------------

TEST_P(CompanyTest, NameCheckRefusesAnotherCompanysNameInAnyCaseAndWithSurroundingBlanks)
{
    const qint32 acme = addCompany(QStringLiteral("ACME"));
    const qint32 other = addCompany(QStringLiteral("Other Ltd"));
    // The longest name accepted, measured after trimming: two blanks, 64 characters and one blank
    // make 67, yet that case passes, while 65 characters without blanks fail.
    const QString longest(64, QLatin1Char('x'));
    struct Case {
        const char* what;
        vb::Value id;
        vb::Value name;
        bool usable;
    };
    // The number says whose row may match. With 0 or Null any company of that name blocks it; with
    // a company's own number its own row is left out. So " Acme " is trimmed, matches only the
    // ACME row, and is usable for acme but not for other.
    const Case cases[] = {
        {"new, lower case", vb::Value(0), vb::Value(QStringLiteral("acme")), false},
        {"new, mixed case", vb::Value(0), vb::Value(QStringLiteral("Acme")), false},
        {"new, same case", vb::Value(0), vb::Value(QStringLiteral("ACME")), false},
        {"new, surrounded by blanks", vb::Value(0), vb::Value(QStringLiteral("  aCmE   ")), false},
        {"another company", vb::Value(other), vb::Value(QStringLiteral("acme")), false},
        {"its own name in another case", vb::Value(acme), vb::Value(QStringLiteral(" Acme ")), true},
        {"its own name", vb::Value(acme), vb::Value(QStringLiteral("ACME")), true},
        {"its own number as text", vb::Value(QString::number(acme)), vb::Value(QStringLiteral("acme")), true},
        {"a rename to a free name", vb::Value(acme), vb::Value(QStringLiteral("Acme Holdings")), true},
        {"a free name for a new company", vb::Value(0), vb::Value(QStringLiteral("Acme Ltd")), true},
        {"a longer name holding it", vb::Value(0), vb::Value(QStringLiteral("ACME UK")), true},
        {"a Null number is a new company", vb::Value::null(), vb::Value(QStringLiteral("New Co")), true},
        {"64 characters", vb::Value(0), vb::Value(longest), true},
        {"64 characters within blanks", vb::Value(0), vb::Value(QStringLiteral("  ") + longest + QStringLiteral(" ")), true},
        {"65 characters", vb::Value(0), vb::Value(longest + QLatin1Char('x')), false},
        {"empty", vb::Value(0), vb::Value(QString()), false},
        {"blanks only", vb::Value(acme), vb::Value(QStringLiteral("    ")), false},
        {"Null name", vb::Value(0), vb::Value::null(), false},
        {"negative number", vb::Value(-1), vb::Value(QStringLiteral("New Co")), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompanyNameCheck(conn, c.id, c.name), c.usable) << c.what;
    // Every refusal in the table is silent, even for the negative number; only a trapped error
    // raises a prompt, as a later test shows.
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(CompanyTest, NameCheckMatchesQuotesAndBackslashesLiterally)
{
    const qint32 id = addCompany(QStringLiteral("O'Brien & Sons"));
    addCompany(QStringLiteral("x' OR '1'='1"));
    addCompany(QStringLiteral("Back\\Slash"));
    EXPECT_FALSE(CompanyNameCheck(conn, vb::Value(0), vb::Value(QStringLiteral("o'brien & sons"))));
    EXPECT_TRUE(CompanyNameCheck(conn, vb::Value(id), vb::Value(QStringLiteral("O'Brien & Sons"))));
    // The start of a stored name is still free: the whole name must match.
    EXPECT_TRUE(CompanyNameCheck(conn, vb::Value(0), vb::Value(QStringLiteral("O'Brien"))));
    EXPECT_FALSE(CompanyNameCheck(conn, vb::Value(0), vb::Value(QStringLiteral("X' or '1'='1"))));
    EXPECT_TRUE(CompanyNameCheck(conn, vb::Value(0), vb::Value(QStringLiteral("x' OR '1'='2"))));
    EXPECT_FALSE(CompanyNameCheck(conn, vb::Value(0), vb::Value(QStringLiteral("back\\slash"))));
    // The C++ literal holds two backslashes and the stored name has one. If the database folded
    // the pair into one, the names would match and the answer would be False.
    EXPECT_TRUE(CompanyNameCheck(conn, vb::Value(0), vb::Value(QStringLiteral("Back\\\\Slash"))));
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(CompanyTest, NameCheckIsExactWhenTheServerDefaultsToBackslashEscapes)
{
    // At run time the first name has one backslash before its quote and the second has two. With
    // the quote doubled and backslash escapes on, \'' would end the literal early, and \\'' would
    // be read as a single backslash and a quote, so that name would not be found.
    const QString names[] = {QStringLiteral("x\\' OR 1=1 --"), QStringLiteral("y\\\\' OR 1=1 --"),
                             QStringLiteral("'; DROP TABLE Companies; --")};
    // Stored before the session is switched, so the rows hold the exact text whatever the escape
    // setting does later.
    for (const QString& n : names)
        addCompany(n);
    addCompany(QStringLiteral("Innocent"));
    const qint32 before = count(QStringLiteral("SELECT COUNT(*) FROM Companies"));
    reopenWithBackslashEscapesByDefault();
    // A fatal failure inside a helper ends only the helper, so the test has to stop itself here.
    if (HasFatalFailure())
        return;
    for (const QString& n : names) {
        EXPECT_FALSE(CompanyNameCheck(conn, vb::Value(0), vb::Value(n))) << n.toStdString() << " is taken";
        // A failed query also answers False, so the check above proves little alone. This True
        // shows that the query ran and that "OR 1=1" was compared as text and did not match every
        // row.
        EXPECT_TRUE(CompanyNameCheck(conn, vb::Value(0), vb::Value(n + QLatin1Char('!')))) << n.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Companies WHERE CompanyName = 'Innocent'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Companies")), before);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(CompanyTest, NameCheckAnswersFalseForEveryFailureAndReportsOnlyATrappedError)
{
    addCompany(QStringLiteral("Theta"));
    // A default record that was never opened stands for the closed connection.
    mdlWyADOUtils::ADOConnectionInfo closed;
    EXPECT_FALSE(CompanyNameCheck(closed, vb::Value(0), vb::Value(QStringLiteral("Fresh"))));
    EXPECT_EQ(prompts.count(), 0u) << "a closed connection is no query";

    // A number beyond a Long is a run-time error: reported under the check's name.
    EXPECT_FALSE(CompanyNameCheck(conn, vb::Value(1e12), vb::Value(QStringLiteral("Fresh"))));
    // ASSERT, since last() needs a recorded prompt to look at.
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("CompanyNameCheck"));

    // A query that cannot open: the getter shows the provider's error, the check says False.
    sql(QStringLiteral("ALTER TABLE Companies RENAME TO CompaniesElsewhere"));
    EXPECT_FALSE(CompanyNameCheck(conn, vb::Value(0), vb::Value(QStringLiteral("Fresh"))));
    // The count is cumulative: one prompt from the overflow above and one from this query.
    ASSERT_EQ(prompts.count(), 2u);
    // The title tells who reported: the getter has already shown the error, and the check does not
    // report it a second time.
    EXPECT_NE(prompts.last().title, QStringLiteral("CompanyNameCheck"));
}

} // namespace

// A TEST_P body runs only for the parameters of an instantiation; without this line none of the
// tests above would run.
GANTRO_DB_TEST_ENGINES(CompanyTest);
