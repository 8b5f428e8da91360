// Employees on a real data file: create, read and change one, the checks that
// refuse a write, the class letters, and the employee's name reaching the
// employee's visitor row (a change of case included). The same body runs on
// PostgreSQL from tests/entities/pg/.

#include "tests/entities/EntityDbFixture.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "entities/mdlGantroEntities.h"

#include <gtest/gtest.h>

using namespace mdlGantroEntities;
using mdlWyBaseRecords::AuditStamp;
using mdlWyBaseRecords::AuditStampMake;

namespace {

// Runs the employee create, read and save functions on a live connection and checks the result
// from three sides: the returned record, the caller's own record, which the calls also change, and
// the stored rows read by plain SQL. The helpers seed the data: newEmployee builds an acceptable
// record, addEmployee stores it and returns its key, and addVisitorRow ties a visitor to that key.
// The tests share the fixture's connection and its list of prompts, and several end by requiring
// that list to be empty, so a message shown along the way also fails them.
class EmployeeTest : public EntityDbFixture {
protected:
    // The record the employee editor passes for a new employee.
    EmployeeEntity newEmployee(const QString& name)
    {
        EmployeeEntity e = EmployeeEntityInit();
        // A record whose Valid is false is refused by Create and by Set, so it has to be set
        // before either call.
        e.Valid = true;
        e.EmpName = name;
        // A Null or 0 home site refuses the write, so the default must be a site that exists; the
        // Set test reads its name back as Main Site.
        e.HomeSite.ID = vb::Value(1);
        return e;
    }

    qint32 addEmployee(const QString& name)
    {
        EmployeeEntity e = newEmployee(name);
        // The explicit creator marks seeded rows as desk1, which lets later checks tell an
        // untouched stamp from one written for the operator.
        e.Created = deskStamp();
        const EmployeeEntity made = EmployeeEntityCreate(conn, e);
        // An ASSERT macro cannot be used here, since it returns without a value and this function
        // returns the key. A failed create is recorded and the test goes on.
        EXPECT_FALSE(made.Failed);
        return made.EmployeeID;
    }

    // The employee's visitor row as the visitor editor writes it directly.
    qint32 addVisitorRow(const QString& name, qint32 employeeId)
    {
        // The name is pasted between the quotes of the statement, so pass names without an
        // apostrophe. The desk1 stamp is what the rename test later expects to find unchanged.
        sql(QStringLiteral("INSERT INTO Visitors (VisitorName, EmployeeID, CompanyID, UpdatedBy) "
                           "VALUES ('%1', %2, 1, 'desk1')")
                .arg(name)
                .arg(employeeId));
        // The highest key is the row just inserted, as long as keys are generated in rising order
        // and nothing else writes to the table.
        return count(QStringLiteral("SELECT MAX(VisitorID) FROM Visitors"));
    }
    QString visitorName(qint32 employeeId)
    {
        // The lookup goes by the employee's key in the visitor row and not through Employees, so
        // it still answers after the employee row has been deleted.
        return scalar(QStringLiteral("SELECT VisitorName FROM Visitors WHERE EmployeeID = %1").arg(employeeId))
            .stringValue();
    }

    qint32 employeeCount() { return count(QStringLiteral("SELECT COUNT(*) FROM Employees")); }
};

// ---- Create, Get, Set ----------------------------------------------------------

TEST_P(EmployeeTest, CreateStoresTheTrimmedEmployeeAndReadsItBackWithItsHomeSite)
{
    sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('North Gate')"));
    const qint32 site = count(QStringLiteral("SELECT MAX(SiteID) FROM Sites"));
    EmployeeEntity e = newEmployee(QStringLiteral("  Ann Smith  "));
    // A site other than the helper's default shows that the home site comes from the record passed
    // in.
    e.HomeSite.ID = vb::Value(site);
    e.Dept = QStringLiteral("Finance");
    e.TeleExt = QStringLiteral("2345");
    e.EmpMob = QStringLiteral("07700 900123");
    e.PAName = QStringLiteral("Bob");
    e.PATeleExt = QStringLiteral("2346");
    e.EmpClass = 2;
    e.EmpClassLetter = QStringLiteral("F"); // never written: the number decides
    e.ExpectedFinishDate = vb::Value(at(2027, 1, 29));
    e.HrsInBldPerDay = vb::Value(7.5);
    // Zero is accepted where a negative number is refused, but it comes back as Null and not as 0.
    e.EmpAutoLogout = vb::Value(0);

    const EmployeeEntity made = EmployeeEntityCreate(conn, e);
    // Fatal checks come first because the field comparisons below mean nothing on a failed record.
    ASSERT_FALSE(made.Failed);
    ASSERT_TRUE(made.Valid);
    EXPECT_TRUE(made.Loaded);
    EXPECT_GE(made.EmployeeID, 1);
    EXPECT_EQ(e.EmpName, QStringLiteral("Ann Smith")) << "the caller's record holds the trimmed name";
    EXPECT_EQ(made.EmpName, QStringLiteral("Ann Smith"));
    EXPECT_EQ(made.HomeSite.ID, vb::Value(site));
    // The caller supplied only the site's ID, so the name and Text2 must have been read from the
    // Sites row.
    EXPECT_EQ(made.HomeSite.Name, QStringLiteral("North Gate"));
    EXPECT_EQ(made.HomeSite.Text2, QStringLiteral("North Gate"));
    EXPECT_EQ(made.Dept, QStringLiteral("Finance"));
    EXPECT_EQ(made.TeleExt, QStringLiteral("2345"));
    EXPECT_EQ(made.EmpMob, QStringLiteral("07700 900123"));
    EXPECT_EQ(made.PAName, QStringLiteral("Bob"));
    EXPECT_EQ(made.PATeleExt, QStringLiteral("2346"));
    EXPECT_EQ(made.EmpClass, 2);
    EXPECT_EQ(made.EmpClassLetter, QStringLiteral("P"));
    EXPECT_EQ(made.ExpectedFinishDate, vb::Value(at(2027, 1, 29)));
    EXPECT_EQ(made.HrsInBldPerDay, vb::Value(7.5));
    EXPECT_TRUE(made.EmpAutoLogout.isNull()) << "0 hours are stored as Null";
    // No WHERE is needed, because the employee created above is the only row.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT EmpAutoLogout FROM Employees")).isNull());

    // No creator given: the operator and now, both pairs alike.
    EXPECT_EQ(made.Created.By, operatorName());
    // The comparison with a literal time relies on the fixture holding the clock at 10:30 on that
    // day.
    EXPECT_EQ(made.Created.At, vb::Value(at(2026, 12, 17, 10, 30)));
    EXPECT_EQ(made.Updated.By, made.Created.By);
    EXPECT_EQ(made.Updated.At, made.Created.At);
    // Create also fills the stamps in the caller's record, so that the editor's copy agrees with
    // the row.
    EXPECT_EQ(e.Created.By, operatorName());
    EXPECT_EQ(e.Updated.At, e.Created.At);

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visitors")), 0) << "a Create never touches Visitors";
}

TEST_P(EmployeeTest, GetOfNoEmployeeIsTheEmptyRecord)
{
    // With one real row in the table, an empty result shows that the key was respected and not
    // merely that there was nothing to read.
    addEmployee(QStringLiteral("Cat"));
    // 0 and -2 cannot be keys, while 999 could be one but has no row. All three must give the same
    // answer, with Failed left false, so that a caller can tell an absent employee from a read
    // that went wrong.
    for (qint32 id : {0, -2, 999}) {
        const EmployeeEntity none = EmployeeEntityGet(conn, id, true);
        EXPECT_FALSE(none.Valid) << id;
        EXPECT_FALSE(none.Loaded) << id;
        EXPECT_FALSE(none.Failed) << id;
        EXPECT_TRUE(none.EmpName.isEmpty()) << id;
        EXPECT_TRUE(none.HomeSite.ID.isNull()) << id;
        EXPECT_TRUE(none.HrsInBldPerDay.isNull()) << id;
    }
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(EmployeeTest, SetWritesTheRecordAndItsStampAndReturnsTheRowAsReRead)
{
    const qint32 id = addEmployee(QStringLiteral("Dan"));
    // Starting from the stored row keeps the fields not set below, such as the home site, at their
    // stored values.
    EmployeeEntity e = EmployeeEntityGet(conn, id, false);
    ASSERT_TRUE(e.Valid);
    e.EmpName = QStringLiteral(" Dan Jones ");
    e.Dept = QString();
    e.EmpClass = 1;
    e.HrsInBldPerDay = vb::Value(0);
    e.EmpAutoLogout = vb::Value(9);
    // The name and the hour differ both from the seeded creator and from the operator at 10:30, so
    // each stamp checked below can have only one source.
    const AuditStamp given = AuditStampMake(vb::Value(at(2026, 12, 17, 11)), vb::Value(QStringLiteral("jbloggs")));

    const EmployeeEntity saved = EmployeeEntitySet(conn, e, given);
    ASSERT_FALSE(saved.Failed);
    ASSERT_TRUE(saved.Valid);
    EXPECT_EQ(saved.EmpName, QStringLiteral("Dan Jones"));
    EXPECT_EQ(e.EmpName, QStringLiteral("Dan Jones"));
    EXPECT_EQ(saved.EmpClassLetter, QStringLiteral("F"));
    EXPECT_TRUE(saved.HrsInBldPerDay.isNull());
    EXPECT_EQ(saved.EmpAutoLogout, vb::Value(9.0));
    EXPECT_EQ(saved.HomeSite.Name, QStringLiteral("Main Site"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Dept FROM Employees WHERE EmployeeID = %1").arg(id)).isNull())
        << "an empty text is stored as Null";
    EXPECT_EQ(saved.Updated.By, vb::Value(QStringLiteral("jbloggs")));
    EXPECT_EQ(saved.Updated.At, vb::Value(at(2026, 12, 17, 11)));
    EXPECT_EQ(saved.Created.By, vb::Value(QStringLiteral("desk1"))) << "a Set never touches Created";
    EXPECT_EQ(e.Updated.By, vb::Value(QStringLiteral("jbloggs")));

    // A stamp without By: the operator and now.
    const EmployeeEntity again = EmployeeEntitySet(conn, e, AuditStamp{});
    ASSERT_FALSE(again.Failed);
    // The record still carries jbloggs at 11:00 from the first save. An empty stamp must not fall
    // back on that: the operator and 10:30 replace it, although 10:30 is the earlier time.
    EXPECT_EQ(again.Updated.By, operatorName());
    EXPECT_EQ(again.Updated.At, vb::Value(at(2026, 12, 17, 10, 30)));
    EXPECT_EQ(e.Updated.By, operatorName());
}

TEST_P(EmployeeTest, ClassNumbersAreStoredAsLettersAndLettersReadInAnyCase)
{
    struct Code {
        vb::Value code;
        qint32 empClass;
    };
    // The whole trimmed text has to be one known letter, in either case. So " f " gives 1, but
    // "Full" gives 0 although it begins with F, and the number 1 gives 0 because only text is read
    // as a code. Null, empty and missing values also give 0.
    const Code codes[] = {
        {vb::Value(QStringLiteral("F")), 1},   {vb::Value(QStringLiteral(" f ")), 1},
        {vb::Value(QStringLiteral("p")), 2},   {vb::Value(QStringLiteral("Full")), 0},
        {vb::Value(QStringLiteral("X")), 0},   {vb::Value(QString()), 0},
        {vb::Value::null(), 0},                {vb::Value(), 0},
        {vb::Value::missing(), 0},             {vb::Value(1), 0},
    };
    // The index goes into the message because several of these values have no text that would tell
    // them apart.
    for (std::size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(EmpClassFromCode(codes[i].code), codes[i].empClass) << "code #" << i;
    EXPECT_EQ(EmpClassCode(1), QStringLiteral("F"));
    EXPECT_EQ(EmpClassCode(2), QStringLiteral("P"));
    EXPECT_EQ(EmpClassCode(0), QString());
    // An unknown number gives the same empty code as 0, which the table below shows being stored
    // as Null.
    EXPECT_EQ(EmpClassCode(3), QString());

    const qint32 id = addEmployee(QStringLiteral("Eve"));
    struct Stored {
        qint32 written;
        vb::Value column;
        qint32 readBack;
    };
    // The order matters because all four rounds write the same row. The first stores P, so 3 and
    // then 0 have to leave the column Null, and the last round fills it again. 3 is saved without
    // failing and reads back as 0, so an unknown class is lost silently.
    const Stored stored[] = {
        {2, vb::Value(QStringLiteral("P")), 2},
        {3, vb::Value::null(), 0},
        {0, vb::Value::null(), 0},
        {1, vb::Value(QStringLiteral("F")), 1},
    };
    for (const Stored& s : stored) {
        EmployeeEntity e = EmployeeEntityGet(conn, id, false);
        e.EmpClass = s.written;
        const EmployeeEntity saved = EmployeeEntitySet(conn, e, AuditStamp{});
        ASSERT_FALSE(saved.Failed) << s.written;
        EXPECT_EQ(scalar(QStringLiteral("SELECT EmpClass FROM Employees WHERE EmployeeID = %1").arg(id)), s.column)
            << s.written;
        EXPECT_EQ(saved.EmpClass, s.readBack) << s.written;
        EXPECT_EQ(saved.EmpClassLetter, s.column.stringValue()) << s.written;
    }

    // A letter stored by another program in lower case.
    sql(QStringLiteral("UPDATE Employees SET EmpClass = 'p' WHERE EmployeeID = %1").arg(id));
    // The class number ignores case, but the letter is returned as stored. Code that compares
    // EmpClassLetter must therefore expect a lower-case p, while EmpClass is 2 either way.
    const EmployeeEntity read = EmployeeEntityGet(conn, id, false);
    EXPECT_EQ(read.EmpClass, 2);
    EXPECT_EQ(read.EmpClassLetter, QStringLiteral("p"));
}

// ---- refusals --------------------------------------------------------------------

TEST_P(EmployeeTest, NameSiteAndHoursRulesRefuseTheWriteAndWriteNothing)
{
    const qint32 id = addEmployee(QStringLiteral("Fay"));
    const QString longest(64, QLatin1Char('n'));
    // The change is a plain function pointer, so the lambdas below cannot capture and must build
    // their long names themselves.
    struct Case {
        const char* what;
        void (*change)(EmployeeEntity&);
        bool accepted;
    };
    // Length is measured after trimming: 2 + 64 + 1 = 67 characters with blanks are accepted,
    // while 65 without blanks are refused. Blanks alone count as an empty name. Null hours mean
    // none given, so only negative hours are refused.
    const Case cases[] = {
        {"64 characters", [](EmployeeEntity& e) { e.EmpName = QString(64, QLatin1Char('n')); }, true},
        {"64 characters inside blanks", [](EmployeeEntity& e) { e.EmpName = QStringLiteral("  ") + QString(64, QLatin1Char('m')) + QStringLiteral(" "); }, true},
        {"no hours (Null)", [](EmployeeEntity& e) { e.HrsInBldPerDay = vb::Value::null(); e.EmpAutoLogout = vb::Value(); }, true},
        {"65 characters", [](EmployeeEntity& e) { e.EmpName = QString(65, QLatin1Char('n')); }, false},
        {"blanks only", [](EmployeeEntity& e) { e.EmpName = QStringLiteral("    "); }, false},
        {"empty name", [](EmployeeEntity& e) { e.EmpName = QString(); }, false},
        {"no home site", [](EmployeeEntity& e) { e.HomeSite.ID = vb::Value::null(); }, false},
        {"home site 0", [](EmployeeEntity& e) { e.HomeSite.ID = vb::Value(0); }, false},
        {"negative hours in the building", [](EmployeeEntity& e) { e.HrsInBldPerDay = vb::Value(-1); }, false},
        {"negative logout hours", [](EmployeeEntity& e) { e.EmpAutoLogout = vb::Value(-0.5); }, false},
        {"not valid", [](EmployeeEntity& e) { e.Valid = false; }, false},
    };
    for (const Case& c : cases) {
        // Create.
        const qint32 before = employeeCount();
        EmployeeEntity fresh = newEmployee(QStringLiteral("New Person"));
        c.change(fresh);
        const EmployeeEntity made = EmployeeEntityCreate(conn, fresh);
        EXPECT_EQ(made.Failed, !c.accepted) << c.what;
        EXPECT_EQ(made.Valid, c.accepted) << c.what;
        // The row count catches a create that reports failure but has inserted a row all the same.
        EXPECT_EQ(employeeCount(), before + (c.accepted ? 1 : 0)) << c.what;
        if (!c.accepted) {
            EXPECT_TRUE(fresh.Created.By.isNull()) << c.what << ": the caller's stamps stay as they were";
        }

        // Set of an existing row.
        EmployeeEntity e = EmployeeEntityGet(conn, id, false);
        // These are copies, because the change and the save both work on the record itself.
        const AuditStamp updatedBefore = e.Updated;
        // The name is read again in each round because accepted cases really rename the row: after
        // the second case it is 64 times m, and the refusals that follow must leave it so.
        const QString nameBefore = e.EmpName;
        c.change(e);
        const EmployeeEntity saved = EmployeeEntitySet(conn, e, AuditStamp{});
        EXPECT_EQ(saved.Failed, !c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_FALSE(saved.Valid) << c.what;
            // A refused save returns key 0, so a caller that replaced its record with the result
            // would lose the employee it was editing.
            EXPECT_EQ(saved.EmployeeID, 0) << c.what;
            EXPECT_EQ(e.Updated.By, updatedBefore.By) << c.what;
            EXPECT_EQ(EmployeeEntityGet(conn, id, false).EmpName, nameBefore) << c.what;
        }
    }
    // The name is trimmed in the caller's record even when the write is refused.
    EmployeeEntity e = EmployeeEntityGet(conn, id, false);
    e.EmpName = QStringLiteral("  Fay  ");
    // The site is the reason for the refusal, so the trimmed name below shows that trimming
    // happens before the checks.
    e.HomeSite.ID = vb::Value(0);
    EXPECT_TRUE(EmployeeEntitySet(conn, e, AuditStamp{}).Failed);
    EXPECT_EQ(e.EmpName, QStringLiteral("Fay"));

    // A Set needs the key.
    e = EmployeeEntityGet(conn, id, false);
    // The record was read afresh, so the key is the only thing wrong with it.
    e.EmployeeID = 0;
    EXPECT_TRUE(EmployeeEntitySet(conn, e, AuditStamp{}).Failed);
    EXPECT_EQ(prompts.count(), 0u) << "refusals are silent";
}

TEST_P(EmployeeTest, AValueAColumnCannotHoldWritesNoPartOfTheRow)
{
    const qint32 id = addEmployee(QStringLiteral("Gil"));
    const qint32 before = employeeCount();
    // A date and a number are tried in separate rounds, so each bad column has to stop the write
    // by itself.
    for (const char* column : {"ExpectedFinishDate", "HrsInBldPerDay"}) {
        EmployeeEntity fresh = newEmployee(QStringLiteral("Half Written"));
        fresh.Dept = QStringLiteral("Sales");
        if (QLatin1String(column) == QLatin1String("ExpectedFinishDate"))
            fresh.ExpectedFinishDate = vb::Value(QStringLiteral("next spring"));
        else
            fresh.HrsInBldPerDay = vb::Value(QStringLiteral("several"));
        const EmployeeEntity made = EmployeeEntityCreate(conn, fresh);
        EXPECT_TRUE(made.Failed) << column;
        EXPECT_EQ(employeeCount(), before) << column << ": no row";

        EmployeeEntity e = EmployeeEntityGet(conn, id, false);
        // A good name travels in the same save as the bad value. If columns were stored one by
        // one, the new name would show up in the row.
        e.EmpName = QStringLiteral("Gil Renamed");
        e.ExpectedFinishDate = fresh.ExpectedFinishDate;
        e.HrsInBldPerDay = fresh.HrsInBldPerDay;
        EXPECT_TRUE(EmployeeEntitySet(conn, e, AuditStamp{}).Failed) << column;
        const EmployeeEntity stored = EmployeeEntityGet(conn, id, false);
        EXPECT_EQ(stored.EmpName, QStringLiteral("Gil")) << column << ": no column of the row changed";
        // The stamp is checked too, since a row that looks freshly updated without having changed
        // would mislead.
        EXPECT_EQ(stored.Updated.By, vb::Value(QStringLiteral("desk1"))) << column;
    }
}

TEST_P(EmployeeTest, SetOfAnEmployeeDeletedAtAnotherDeskWritesNothing)
{
    const qint32 id = addEmployee(QStringLiteral("Hal"));
    addVisitorRow(QStringLiteral("Hal"), id);
    EmployeeEntity e = EmployeeEntityGet(conn, id, false);
    // The delete comes after the read, which leaves the record stale. It removes only the employee
    // row; the visitor row keeps the key, so a rename that ran anyway would find something to
    // change.
    sql(QStringLiteral("DELETE FROM Employees WHERE EmployeeID = %1").arg(id));
    e.EmpName = QStringLiteral("Hal Gone");
    const EmployeeEntity saved = EmployeeEntitySet(conn, e, AuditStamp{});
    // An update that meets no row has to count as a failure, or the operator would believe the
    // change was stored.
    EXPECT_TRUE(saved.Failed);
    EXPECT_FALSE(saved.Valid);
    EXPECT_EQ(employeeCount(), 0);
    EXPECT_EQ(visitorName(id), QStringLiteral("Hal")) << "no rename without an employee row";
}

// ---- the employee's visitor row ------------------------------------------------------

TEST_P(EmployeeTest, ANameChangeReachesTheEmployeesVisitorRowEvenWhenOnlyTheCaseChanges)
{
    const qint32 id = addEmployee(QStringLiteral("ann smith"));
    // This name begins with the first employee's name, so copying by name and not by key would
    // risk changing the wrong visitor.
    const qint32 other = addEmployee(QStringLiteral("Ann Smith Senior"));
    const qint32 visitor = addVisitorRow(QStringLiteral("ann smith"), id);
    addVisitorRow(QStringLiteral("Ann Smith Senior"), other);

    // From "ann smith", the first two steps change only capitals, the third changes the text and
    // the fourth repeats it. A comparison that ignored case would skip the first two and leave the
    // visitor row behind.
    const char* const renames[] = {"Ann Smith", "ANN SMITH", "Ann Smith-Jones", "Ann Smith-Jones"};
    for (const char* name : renames) {
        EmployeeEntity e = EmployeeEntityGet(conn, id, false);
        e.EmpName = QString::fromLatin1(name);
        const EmployeeEntity saved = EmployeeEntitySet(conn, e, AuditStamp{});
        ASSERT_FALSE(saved.Failed) << name;
        EXPECT_EQ(saved.EmpName, QString::fromLatin1(name)) << name << ": the employee row takes a change of case";
        EXPECT_EQ(visitorName(id), QString::fromLatin1(name)) << name;
        // Reading by the visitor's own key shows that the same row was changed and not replaced by
        // a new one.
        EXPECT_EQ(VisitorEntityGet(conn, visitor, false).VisitorName, QString::fromLatin1(name)) << name;
    }
    EXPECT_EQ(visitorName(other), QStringLiteral("Ann Smith Senior")) << "only the employee's own row";
    // The rename leaves the visitor row's stamps alone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT UpdatedBy FROM Visitors WHERE VisitorID = %1").arg(visitor)),
              vb::Value(QStringLiteral("desk1")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visitors")), 2);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(EmployeeTest, AnEmployeeWithoutVisitorRowIsSavedAndNoVisitorIsWritten)
{
    const qint32 id = addEmployee(QStringLiteral("Ivy"));
    // No employee has this key, so the row stands for a visitor that the save has no business
    // with.
    addVisitorRow(QStringLiteral("Somebody Else"), id + 100);
    EmployeeEntity e = EmployeeEntityGet(conn, id, false);
    e.EmpName = QStringLiteral("Ivy Green");
    const EmployeeEntity saved = EmployeeEntitySet(conn, e, AuditStamp{});
    ASSERT_FALSE(saved.Failed);
    EXPECT_EQ(saved.EmpName, QStringLiteral("Ivy Green"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visitors")), 1);
    EXPECT_EQ(visitorName(id + 100), QStringLiteral("Somebody Else"));
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(EmployeeTest, AFailedRenameIsReportedButTheEmployeeIsSavedAndTheNextSetCopiesTheName)
{
    const qint32 id = addEmployee(QStringLiteral("Jo"));
    addVisitorRow(QStringLiteral("Jo"), id);
    // Only updates of Visitors are blocked, and only after the row was inserted. Employees stays
    // writable, so the save can succeed while the copy of the name fails.
    refuseWrites(QStringLiteral("Visitors"), {"UPDATE"});

    // The same name letter for letter: the visitor row is not written at all.
    EmployeeEntity e = EmployeeEntityGet(conn, id, false);
    // The block doubles as a detector: had the save tried to write the unchanged name, a prompt
    // would have appeared.
    e.Dept = QStringLiteral("Audit");
    ASSERT_FALSE(EmployeeEntitySet(conn, e, AuditStamp{}).Failed);
    EXPECT_EQ(prompts.count(), 0u) << "no write was attempted";

    e = EmployeeEntityGet(conn, id, false);
    e.EmpName = QStringLiteral("JO");
    const EmployeeEntity saved = EmployeeEntitySet(conn, e, AuditStamp{});
    // A caller cannot learn of the failed copy from the result; the prompt is the only sign of it.
    EXPECT_FALSE(saved.Failed) << "the rename's failure does not change the employee's result";
    EXPECT_TRUE(saved.Valid);
    EXPECT_EQ(saved.EmpName, QStringLiteral("JO"));
    EXPECT_EQ(visitorName(id), QStringLiteral("Jo"));
    // This one is fatal because the next line reads the last prompt, which must exist.
    ASSERT_GE(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("VisitorSetFromEmployee"));

    allowWrites(QStringLiteral("Visitors"));
    e = EmployeeEntityGet(conn, id, false);
    // The name is not changed in this save: the employee already holds JO and the visitor still
    // Jo. The copy must therefore depend on comparing with the visitor row and not on a change of
    // the employee's name, which is how a later save makes up for a failed one.
    ASSERT_FALSE(EmployeeEntitySet(conn, e, AuditStamp{}).Failed);
    EXPECT_EQ(visitorName(id), QStringLiteral("JO"));
}

} // namespace

// GoogleTest runs a TEST_P body only for a suite that has been instantiated, so the tests above
// depend on this line.
GANTRO_DB_TEST_ENGINES(EmployeeTest);
