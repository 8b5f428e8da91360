// Bookings on a real data file: read with and without names, create, change
// and delete, and the failures that must leave the stored row as it was. The
// same body runs on PostgreSQL from tests/entities/pg/.

#include "tests/entities/EntityDbFixture.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "entities/mdlGantroEntities.h"

#include <gtest/gtest.h>

using namespace mdlGantroEntities;
using mdlWyBaseRecords::AuditStamp;
using mdlWyBaseRecords::AuditStampMake;

namespace {

// A time of day as a Time column holds it: 30 December 1899 plus the time.
vb::Date timeOfDay(int h, int mi)
{
    // Comparisons take the whole value, so stored and expected times must share the same day.
    // timeOfDay(9, 15) is 30 December 1899 09:15:00; seconds are always zero.
    return vb::makeDate(1899, 12, 30, h, mi, 0);
}

// The helpers insert the parent rows with plain SQL and hand back their keys, while bookings go
// through BookingEntityCreate. A test can therefore check the entity functions against rows that
// those functions did not write themselves.
class BookingTest : public EntityDbFixture {
protected:

    qint32 addCompany(const QString& name)
    {
        sql(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('%1')").arg(name));
        return lastKey(QStringLiteral("CompanyID"), QStringLiteral("Companies"));
    }
    // The default company 1 must already be in the data file. A later test expects its name to be
    // "Our Organisation".
    qint32 addVisitor(const QString& name, qint32 companyId = 1)
    {
        // Each arg fills the lowest marker still open, so the name must come first for %1 and the
        // company second for %2.
        sql(QStringLiteral("INSERT INTO Visitors (VisitorName, CompanyID) VALUES ('%1', %2)").arg(name).arg(companyId));
        return lastKey(QStringLiteral("VisitorID"), QStringLiteral("Visitors"));
    }
    // A host takes two rows: the employee carries the name, and the host row only points to it.
    // The number returned is the HostID, not the EmployeeID.
    qint32 addHost(const QString& employeeName)
    {
        sql(QStringLiteral("INSERT INTO Employees (EmpName, HomeSiteID) VALUES ('%1', 1)").arg(employeeName));
        // The argument is worked out before the statement runs, so the key read here is that of
        // the employee just inserted.
        sql(QStringLiteral("INSERT INTO Hosts (EmployeeID) VALUES (%1)")
                .arg(lastKey(QStringLiteral("EmployeeID"), QStringLiteral("Employees"))));
        return lastKey(QStringLiteral("HostID"), QStringLiteral("Hosts"));
    }
    qint32 addFunction(const QString& name)
    {
        sql(QStringLiteral("INSERT INTO Functions (FunctionName) VALUES ('%1')").arg(name));
        return lastKey(QStringLiteral("FuncID"), QStringLiteral("Functions"));
    }
    qint32 addSite(const QString& name)
    {
        sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('%1')").arg(name));
        return lastKey(QStringLiteral("SiteID"), QStringLiteral("Sites"));
    }

    // The smallest booking the desk may store: a visitor, a site and a day.
    BookingEntity newBooking(qint32 visitorId)
    {
        // BookingEntityCreate writes the stamps back into the record it is given, so tests keep
        // this booking in a named variable before passing it on.
        BookingEntity b = BookingEntityInit();
        // Create refuses a record whose Valid is false, so a booking built by hand has to set it.
        b.Valid = true;
        b.Visitor.ID = vb::Value(visitorId);
        // Site 1 comes with the data file and is named "Main Site"; tests that need to tell sites
        // apart add another with addSite.
        b.BookedSite.ID = vb::Value(1);
        b.BookedDate = vb::Value(at(2026, 12, 18));
        return b;
    }

    // A booking stored by desk1 on 1 December; returns its number.
    qint32 addBooking(qint32 visitorId)
    {
        BookingEntity b = newBooking(visitorId);
        b.BookedTime = vb::Value(timeOfDay(9, 15));
        // With a creator given, Create keeps this stamp instead of using the operator and now.
        // Updated takes it too, which is why UpdatedBy later reads "desk1".
        b.Created = deskStamp();
        const BookingEntity made = BookingEntityCreate(conn, b);
        // An ASSERT returns without a value and so cannot stand in a function that returns a
        // number. After a refusal the test goes on with booking number 0.
        EXPECT_FALSE(made.Failed);
        return made.BookingID;
    }

    qint32 bookingCount() { return count(QStringLiteral("SELECT COUNT(*) FROM Bookings")); }
    // Reads one column straight from the table, past the entity functions. That shows what is
    // really stored, such as Null where the record would say 0.
    vb::Value column(const QString& name, qint32 id)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Bookings WHERE BookingID = %2").arg(name).arg(id));
    }

    // The moment Create and Set are expected to stamp when no By is given: 17 December 2026,
    // 10:30. It has to agree with the clock the tests run under.
    const vb::Value fixedNowValue{at(2026, 12, 17, 10, 30)};
};

// ---- Create and Get ----------------------------------------------------------------

TEST_P(BookingTest, CreateStoresEveryColumnAndReturnsTheBookingWithTheViewsNames)
{
    // Company and site are new rows rather than the default number 1, so a value that fell back to
    // a default would not match.
    const qint32 acme = addCompany(QStringLiteral("Acme Ltd"));
    const qint32 visitor = addVisitor(QStringLiteral("Ann Smith"), acme);
    const qint32 host = addHost(QStringLiteral("Pat Host"));
    const qint32 func = addFunction(QStringLiteral("Meeting"));
    const qint32 site = addSite(QStringLiteral("North Gate"));
    // The badge is recorded at site 1 but the booking is for North Gate, so the two sites cannot
    // be mistaken for each other below.
    sql(QStringLiteral("INSERT INTO Badges (VisitorID, VTID, BadgeSiteID) VALUES (%1, 2, 1)").arg(visitor));
    const qint32 badge = lastKey(QStringLiteral("BadgeID"), QStringLiteral("Badges"));

    BookingEntity b = newBooking(visitor);
    b.BadgeID = badge;
    b.BookedTime = vb::Value(timeOfDay(14, 45));
    b.BookedSite.ID = vb::Value(site);
    b.Host.ID = vb::Value(host);
    b.Function.ID = vb::Value(func);
    b.VisitType.ID = vb::Value(2);
    // Only the visitor's number belongs to the booking. The name read back must be "Ann Smith",
    // which shows this text neither reached the visitor's row nor was echoed to the caller.
    b.Visitor.Name = QStringLiteral("not written back");

    const BookingEntity made = BookingEntityCreate(conn, b);
    ASSERT_FALSE(made.Failed);
    ASSERT_TRUE(made.Valid);
    EXPECT_TRUE(made.Loaded);
    // The database hands out the number, so the test asks only for a real key and not for a
    // particular one.
    EXPECT_GE(made.BookingID, 1);
    EXPECT_EQ(made.BadgeID, badge);
    EXPECT_EQ(made.Visitor.ID, vb::Value(visitor));
    EXPECT_EQ(made.Visitor.Name, QStringLiteral("Ann Smith"));
    EXPECT_EQ(made.Company.ID, vb::Value(acme)) << "the visitor's company, as the view gives it";
    EXPECT_EQ(made.BookedDate, vb::Value(at(2026, 12, 18)));
    EXPECT_EQ(made.BookedTime, vb::Value(timeOfDay(14, 45)));
    EXPECT_EQ(made.Host.ID, vb::Value(host));
    EXPECT_EQ(made.Function.ID, vb::Value(func));
    EXPECT_EQ(made.BookedSite.ID, vb::Value(site));
    EXPECT_EQ(made.VisitType.ID, vb::Value(2));
    // Type 2 has "C" as its name and "Contractor" as its second text. Both come with the row even
    // when names are not asked for.
    EXPECT_EQ(made.VisitType.Name, QStringLiteral("C"));
    EXPECT_EQ(made.VisitType.Text2, QStringLiteral("Contractor"));
    // The re-read is without names: only the view's own.
    for (const GenericREF* ref : {&made.Company, &made.Host, &made.Function, &made.BookedSite})
        EXPECT_TRUE(ref->Name.isEmpty());

    // A record without a creator: the operator and now, in both stamps and in the caller's record.
    const vb::Value by = operatorNow().By;
    EXPECT_EQ(made.Created.By, by);
    EXPECT_EQ(made.Created.At, fixedNowValue);
    EXPECT_EQ(made.Updated.By, by);
    EXPECT_EQ(made.Updated.At, fixedNowValue);
    // Create stamps the caller's own record as well, so a caller who goes on working with b holds
    // the same stamps as the row.
    EXPECT_EQ(b.Created.By, by);
    EXPECT_EQ(b.Updated.At, fixedNowValue);
    EXPECT_EQ(bookingCount(), 1);
}

TEST_P(BookingTest, ABookingWithoutHostFunctionBadgeOrTypeStoresNullsAndReadsBackEmpty)
{
    BookingEntity given = newBooking(addVisitor(QStringLiteral("Bob")));
    const qint32 id = BookingEntityCreate(conn, given).BookingID;
    ASSERT_GE(id, 1);
    // The table is asked directly because the record cannot show the difference for the badge: a
    // Null BadgeID reads back as plain 0.
    for (const char* c : {"HostID", "FuncID", "BadgeID", "VTID", "BookedTime"})
        EXPECT_TRUE(column(QLatin1String(c), id).isNull()) << c;
    // Here count fetches a single number, the stored site, so the 1 is site number 1 and not a
    // number of rows.
    EXPECT_EQ(count(QStringLiteral("SELECT BookedSiteID FROM Bookings WHERE BookingID = %1").arg(id)), 1);

    const BookingEntity b = BookingEntityGet(conn, id, false);
    ASSERT_TRUE(b.Valid);
    // BadgeID is a plain number with 0 for none, whereas the references hold a value that can
    // itself be Null.
    EXPECT_EQ(b.BadgeID, 0);
    EXPECT_TRUE(b.Host.ID.isNull());
    EXPECT_TRUE(b.Function.ID.isNull());
    EXPECT_TRUE(b.VisitType.ID.isNull());
    EXPECT_TRUE(b.VisitType.Name.isEmpty());
    EXPECT_TRUE(b.BookedTime.isNull());

    // With names the missing ones stay empty; the site and company are named.
    const BookingEntity named = BookingEntityGet(conn, id, true);
    ASSERT_TRUE(named.Valid);
    EXPECT_TRUE(named.Host.ID.isNull());
    EXPECT_TRUE(named.Function.ID.isNull());
    EXPECT_EQ(named.BookedSite.Name, QStringLiteral("Main Site"));
    EXPECT_EQ(named.Company.Name, QStringLiteral("Our Organisation"));
    // An empty reference is an ordinary state, so looking up names for it must not show a message.
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(BookingTest, ZeroReferencesAreStoredAsNullButTheSiteNever)
{
    BookingEntity b = newBooking(addVisitor(QStringLiteral("Cy")));
    // Zero stands for "none chosen". It is tried as a number and as the text "0", and both must
    // end as Null in the column.
    b.Host.ID = vb::Value(0);
    b.Function.ID = vb::Value(QStringLiteral("0"));
    b.VisitType.ID = vb::Value(0);
    b.BookedSite.ID = vb::Value(QStringLiteral("1")); // a number given as text still counts
    const BookingEntity made = BookingEntityCreate(conn, b);
    ASSERT_FALSE(made.Failed);
    for (const char* c : {"HostID", "FuncID", "VTID", "BadgeID"})
        EXPECT_TRUE(column(QLatin1String(c), made.BookingID).isNull()) << c;
    EXPECT_EQ(made.BookedSite.ID, vb::Value(1));
}

TEST_P(BookingTest, CreateRefusesAnIncompleteBookingAndWritesNothing)
{
    const qint32 visitor = addVisitor(QStringLiteral("Dee"));
    struct Case {
        const char* what;
        // Each case spoils one field of an otherwise complete booking. The lambdas capture
        // nothing, which is what lets them convert to this plain function pointer.
        void (*spoil)(BookingEntity&);
    };
    // For the references, zero, Null and a negative number all count as missing. The day is tried
    // both as Null and as Empty, which are different values.
    const Case cases[] = {
        {"not valid", [](BookingEntity& b) { b.Valid = false; }},
        {"visitor 0", [](BookingEntity& b) { b.Visitor.ID = vb::Value(0); }},
        {"visitor Null", [](BookingEntity& b) { b.Visitor.ID = vb::Value::null(); }},
        {"site 0", [](BookingEntity& b) { b.BookedSite.ID = vb::Value(0); }},
        {"site negative", [](BookingEntity& b) { b.BookedSite.ID = vb::Value(-2); }},
        {"no day", [](BookingEntity& b) { b.BookedDate = vb::Value::null(); }},
        {"day Empty", [](BookingEntity& b) { b.BookedDate = vb::Value(); }},
    };
    for (const Case& c : cases) {
        // A fresh booking each time round keeps the spoilt fields from adding up, so a refusal is
        // due to the one named in the case.
        BookingEntity b = newBooking(visitor);
        c.spoil(b);
        const BookingEntity r = BookingEntityCreate(conn, b);
        EXPECT_TRUE(r.Failed) << c.what;
        EXPECT_FALSE(r.Valid) << c.what;
        EXPECT_EQ(r.BookingID, 0) << c.what;
        EXPECT_TRUE(b.Created.By.isNull()) << c.what << ": a refused booking keeps its stamps";
    }
    // Counted once after all the cases; a row slipping through in any of them would show here.
    EXPECT_EQ(bookingCount(), 0);
    EXPECT_EQ(prompts.count(), 0u) << "a refusal shows nothing; the caller has its own message";
}

TEST_P(BookingTest, ACreatorWithoutADateIsStampedTodayAtMidnight)
{
    BookingEntity b = newBooking(addVisitor(QStringLiteral("Eli")));
    // The By decides whether the given stamp is used. It is present here, so only the missing date
    // is filled in, and the operator is not.
    b.Created = AuditStampMake(vb::Value::missing(), vb::Value(QStringLiteral("jbloggs")));
    const BookingEntity made = BookingEntityCreate(conn, b);
    ASSERT_FALSE(made.Failed);
    EXPECT_EQ(made.Created.By, vb::Value(QStringLiteral("jbloggs")));
    // Midnight of the fixed day, 17 December 00:00, and not the current 10:30.
    EXPECT_EQ(made.Created.At, vb::Value(at(2026, 12, 17)));
    // On a new booking Updated starts as a copy of Created, with the filled-in date included.
    EXPECT_EQ(made.Updated.By, vb::Value(QStringLiteral("jbloggs")));
    EXPECT_EQ(made.Updated.At, vb::Value(at(2026, 12, 17)));
}

TEST_P(BookingTest, GetOfNoBookingIsTheEmptyRecord)
{
    // One booking is stored so that a Get which ignored its number would find a row and fail the
    // test.
    addBooking(addVisitor(QStringLiteral("Fay")));
    // 0 and -1 can never be keys, while 999 could be one but has no row. All three must give the
    // same answer.
    for (qint32 id : {0, -1, 999}) {
        for (bool names : {false, true}) {
            const BookingEntity none = BookingEntityGet(conn, id, names);
            EXPECT_FALSE(none.Valid) << id;
            EXPECT_FALSE(none.Loaded) << id;
            // Finding nothing is not a failure. Callers tell the two apart by Failed, which is
            // true after a refused write and false here.
            EXPECT_FALSE(none.Failed) << id;
            EXPECT_EQ(none.BookingID, 0) << id;
            EXPECT_TRUE(none.BookedDate.isNull()) << id;
        }
    }
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(BookingTest, GetWithNamesLooksUpCompanySiteHostAndFunctionAndDropsDanglingOnes)
{
    const qint32 acme = addCompany(QStringLiteral("Acme Ltd"));
    const qint32 visitor = addVisitor(QStringLiteral("Gus"), acme);
    const qint32 host = addHost(QStringLiteral("Hal Host"));
    const qint32 func = addFunction(QStringLiteral("Interview"));
    BookingEntity b = newBooking(visitor);
    b.Host.ID = vb::Value(host);
    b.Function.ID = vb::Value(func);
    const qint32 id = BookingEntityCreate(conn, b).BookingID;
    ASSERT_GE(id, 1);

    const BookingEntity named = BookingEntityGet(conn, id, true);
    ASSERT_TRUE(named.Valid);
    EXPECT_EQ(named.Company.Name, QStringLiteral("Acme Ltd"));
    EXPECT_EQ(named.BookedSite.Name, QStringLiteral("Main Site"));
    EXPECT_EQ(named.Host.Name, QStringLiteral("Hal Host"));
    EXPECT_EQ(named.Function.Name, QStringLiteral("Interview"));
    EXPECT_TRUE(named.Host.Text2.isEmpty()) << "a look-up gives no second text";
    EXPECT_EQ(named.Visitor.Name, QStringLiteral("Gus"));

    // The host row is gone: without names the number stays; with names the reference empties.
    sql(QStringLiteral("DELETE FROM Hosts WHERE HostID = %1").arg(host));
    const BookingEntity plain = BookingEntityGet(conn, id, false);
    EXPECT_EQ(plain.Host.ID, vb::Value(host));
    EXPECT_TRUE(plain.Host.Name.isEmpty());
    // The number is dropped together with the name, so the record does not show a host that no
    // longer exists.
    const BookingEntity dangling = BookingEntityGet(conn, id, true);
    EXPECT_TRUE(dangling.Valid);
    EXPECT_TRUE(dangling.Host.ID.isNull());
    EXPECT_TRUE(dangling.Host.Name.isEmpty());
    // One dangling reference must not stop the other look-ups.
    EXPECT_EQ(dangling.Function.Name, QStringLiteral("Interview"));
}

TEST_P(BookingTest, FromRSReadsWhatTheRowHoldsAndLeavesMissingColumnsEmpty)
{
    const qint32 visitor = addVisitor(QStringLiteral("Hugh"));
    const qint32 id = addBooking(visitor);
    // This reads the table and not the view, and only three of its columns, so the visitor's name,
    // the day and the stamps are not in the row.
    auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(
        conn, QStringLiteral("SELECT BookingID, VisitorID, BookedTime FROM Bookings WHERE BookingID = %1").arg(id),
        mdlWyADOUtils::WyADOCursorServerForwardOnly, false);
    ASSERT_TRUE(mdlWyADOUtils::WyADORecordsetIsOpen(rs, true));
    const BookingEntity b = BookingEntityFromRS(rs);
    EXPECT_TRUE(b.Valid);
    EXPECT_TRUE(b.Loaded);
    EXPECT_EQ(b.BookingID, id);
    EXPECT_EQ(b.Visitor.ID, vb::Value(visitor));
    EXPECT_TRUE(b.Visitor.Name.isEmpty());
    EXPECT_EQ(b.BookedTime, vb::Value(timeOfDay(9, 15)));
    EXPECT_TRUE(b.BookedDate.isNull()) << "a column the row lacks stays empty";
    EXPECT_TRUE(b.Created.By.isNull());
    // The recordset was opened by the test, so the test closes it once the row has been read.
    mdlWyADOUtils::WyADOObjectClose(rs);

    // No open recordset: the empty booking (as for the other entities).
    EXPECT_FALSE(BookingEntityFromRS(nullptr).Valid);
    EXPECT_FALSE(CompanyEntityFromRS(nullptr).Valid);
    EXPECT_FALSE(HostEntityFromRS(nullptr).Loaded);
}

// ---- Set ---------------------------------------------------------------------------

TEST_P(BookingTest, SetWritesTheBookingAndTheStampGivenButNeverCreated)
{
    const qint32 visitor = addVisitor(QStringLiteral("Ida"));
    const qint32 other = addVisitor(QStringLiteral("Jon"));
    const qint32 host = addHost(QStringLiteral("Kay Host"));
    const qint32 id = addBooking(visitor);

    // Read with names on purpose: b still carries the name "Ida" when its visitor number changes,
    // and the saved record must say "Jon".
    BookingEntity b = BookingEntityGet(conn, id, true);
    ASSERT_TRUE(b.Valid);
    b.Visitor.ID = vb::Value(other);
    b.BookedDate = vb::Value(at(2027, 1, 5));
    // Null has to clear the stored 9:15, not mean "leave the column alone".
    b.BookedTime = vb::Value::null();
    b.Host.ID = vb::Value(host);
    b.VisitType.ID = vb::Value(1);
    b.BadgeID = 0;
    // A false creator is put in the record. The row must still say desk1 on 1 December, because
    // Set does not write the Created columns.
    b.Created = AuditStampMake(vb::Value(at(2020, 1, 1)), vb::Value(QStringLiteral("forger")));
    // 11:00 differs from the fixed 10:30, so the check on Updated.At shows that the given stamp
    // was used and not the clock.
    const AuditStamp given = AuditStampMake(vb::Value(at(2026, 12, 17, 11)), vb::Value(QStringLiteral("jbloggs")));

    const BookingEntity saved = BookingEntitySet(conn, b, given);
    ASSERT_FALSE(saved.Failed);
    ASSERT_TRUE(saved.Valid);
    EXPECT_EQ(saved.BookingID, id);
    EXPECT_EQ(saved.Visitor.Name, QStringLiteral("Jon"));
    EXPECT_EQ(saved.BookedDate, vb::Value(at(2027, 1, 5)));
    EXPECT_TRUE(saved.BookedTime.isNull());
    EXPECT_EQ(saved.Host.ID, vb::Value(host));
    EXPECT_TRUE(saved.Host.Name.isEmpty()) << "the re-read is without names";
    EXPECT_EQ(saved.VisitType.Name, QStringLiteral("V"));
    EXPECT_EQ(saved.Updated.By, vb::Value(QStringLiteral("jbloggs")));
    EXPECT_EQ(saved.Updated.At, vb::Value(at(2026, 12, 17, 11)));
    EXPECT_EQ(saved.Created.By, vb::Value(QStringLiteral("desk1")));
    EXPECT_EQ(saved.Created.At, vb::Value(at(2026, 12, 1, 9)));
    // Like Create, Set brings the caller's record up to date with the stamp it wrote.
    EXPECT_EQ(b.Updated.By, vb::Value(QStringLiteral("jbloggs")));
    EXPECT_EQ(bookingCount(), 1);

    // A stamp without By: the operator and now.
    const BookingEntity again = BookingEntitySet(conn, b, AuditStamp{});
    ASSERT_FALSE(again.Failed);
    EXPECT_EQ(again.Updated.By, operatorNow().By);
    EXPECT_EQ(again.Updated.At, fixedNowValue);
    EXPECT_EQ(b.Updated.By, operatorNow().By);
}

TEST_P(BookingTest, SetRefusesAnInvalidOrIncompleteBookingAndLeavesRowAndStamp)
{
    const qint32 visitor = addVisitor(QStringLiteral("Lee"));
    const qint32 id = addBooking(visitor);
    struct Case {
        const char* what;
        void (*spoil)(BookingEntity&);
    };
    const Case cases[] = {
        {"not valid", [](BookingEntity& b) { b.Valid = false; }},
        {"no key", [](BookingEntity& b) { b.BookingID = 0; }},
        {"no visitor", [](BookingEntity& b) { b.Visitor.ID = vb::Value::null(); }},
        {"no site", [](BookingEntity& b) { b.BookedSite.ID = vb::Value(0); }},
        {"no day", [](BookingEntity& b) { b.BookedDate = vb::Value::null(); }},
    };
    for (const Case& c : cases) {
        BookingEntity b = BookingEntityGet(conn, id, false);
        // Copied before the call, since a Set that succeeds overwrites the stamp in b.
        const AuditStamp before = b.Updated;
        // A good change is made beside the spoilt field. If any part of a refused Set were
        // written, the row would show 16:00 instead of 9:15.
        b.BookedTime = vb::Value(timeOfDay(16, 0));
        c.spoil(b);
        const BookingEntity r = BookingEntitySet(conn, b, AuditStampMake(vb::Value(at(2026, 12, 17, 12)), vb::Value(QStringLiteral("x"))));
        EXPECT_TRUE(r.Failed) << c.what;
        EXPECT_FALSE(r.Valid) << c.what;
        EXPECT_EQ(b.Updated.By, before.By) << c.what;
        EXPECT_EQ(b.Updated.At, before.At) << c.what;
    }
    EXPECT_EQ(column(QStringLiteral("BookedTime"), id), vb::Value(timeOfDay(9, 15)));
    EXPECT_EQ(column(QStringLiteral("UpdatedBy"), id), vb::Value(QStringLiteral("desk1")));
}

TEST_P(BookingTest, SetOfABookingDeletedAtAnotherDeskFailsAndAddsNoRow)
{
    const qint32 id = addBooking(addVisitor(QStringLiteral("Max")));
    // Read before the row goes, so the record is still valid and complete, and the Set can fail
    // only because its row is missing.
    BookingEntity b = BookingEntityGet(conn, id, false);
    sql(QStringLiteral("DELETE FROM Bookings WHERE BookingID = %1").arg(id));
    const BookingEntity r = BookingEntitySet(conn, b, AuditStamp{});
    EXPECT_TRUE(r.Failed);
    EXPECT_FALSE(r.Valid);
    EXPECT_EQ(bookingCount(), 0);
}

TEST_P(BookingTest, SetWhoseRowCannotBeOpenedReportsFailureNotTheUnchangedRow)
{
    const qint32 id = addBooking(addVisitor(QStringLiteral("Ned")));
    BookingEntity b = BookingEntityGet(conn, id, false);
    // The view still reads the row, but the table the Set opens is not there
    // under its name: the getter shows the provider's error.
    sql(QStringLiteral("ALTER TABLE Bookings RENAME TO BookingsElsewhere"));
    ASSERT_TRUE(BookingEntityGet(conn, id, false).Valid) << "the view must still read the row";
    b.BookedTime = vb::Value(timeOfDay(17, 0));

    // A re-read through the view would succeed here and return the old 9:15. Set must therefore
    // report the failed write itself and not judge by whether the re-read finds a row.
    const BookingEntity r = BookingEntitySet(conn, b, AuditStamp{});
    EXPECT_TRUE(r.Failed);
    EXPECT_FALSE(r.Valid);
    EXPECT_GE(prompts.count(), 1u);
    EXPECT_EQ(scalar(QStringLiteral("SELECT BookedTime FROM BookingsElsewhere WHERE BookingID = %1").arg(id)),
              vb::Value(timeOfDay(9, 15)));
}

// ---- failures half-way leave nothing -------------------------------------------------

TEST_P(BookingTest, AColumnThatRefusesItsValueCancelsTheWholeWrite)
{
    const qint32 visitor = addVisitor(QStringLiteral("Olga"));
    BookingEntity b = newBooking(visitor);
    b.Host.ID = vb::Value(addHost(QStringLiteral("Host")));
    b.BookedTime = vb::Value(QStringLiteral("after lunch")); // no time: the column refuses it
    EXPECT_TRUE(BookingEntityCreate(conn, b).Failed);
    EXPECT_EQ(bookingCount(), 0) << "the columns before the failing one were not saved";
    // The same record is used again after the failure with only the time put right, as a user
    // correcting the entry would do.
    b.BookedTime = vb::Value(timeOfDay(13, 30));
    const BookingEntity retry = BookingEntityCreate(conn, b);
    EXPECT_FALSE(retry.Failed);
    EXPECT_EQ(bookingCount(), 1) << "a retry adds exactly one row";

    // A copy is changed so that retry keeps the stored values to compare with afterwards.
    BookingEntity e = retry;
    // Clearing the host is a good change in itself. It must be undone along with the day that the
    // column refuses.
    e.Host.ID = vb::Value::null();
    e.BookedDate = vb::Value(QStringLiteral("some day"));
    EXPECT_TRUE(BookingEntitySet(conn, e, AuditStamp{}).Failed);
    const BookingEntity stored = BookingEntityGet(conn, retry.BookingID, false);
    EXPECT_EQ(stored.Host.ID, retry.Host.ID) << "the column written before the failing one is back as it was";
    EXPECT_EQ(stored.BookedDate, vb::Value(at(2026, 12, 18)));
    EXPECT_EQ(stored.Updated.By, retry.Updated.By);
}

TEST_P(BookingTest, AWriteTheDatabaseRefusesFailsAndInsideATransactionLeavesItUsable)
{
    const qint32 fine = addVisitor(QStringLiteral("Paul"));
    const qint32 refused = addVisitor(QStringLiteral("Quin"));
    const qint32 id = addBooking(fine);
    // The condition names only Quin's number, so bookings for Paul still go through and the same
    // test can mix good and refused writes.
    refuseWrites(QStringLiteral("Bookings"), {"INSERT", "UPDATE"}, QStringLiteral("NEW.VisitorID = %1").arg(refused));

    BookingEntity b = newBooking(refused);
    EXPECT_TRUE(BookingEntityCreate(conn, b).Failed);
    EXPECT_EQ(bookingCount(), 1);

    // The record is complete and passes the checks made before writing; the refusal comes from the
    // database during the update.
    BookingEntity existing = BookingEntityGet(conn, id, false);
    existing.Visitor.ID = vb::Value(refused);
    EXPECT_TRUE(BookingEntitySet(conn, existing, AuditStamp{}).Failed);
    EXPECT_EQ(count(QStringLiteral("SELECT VisitorID FROM Bookings WHERE BookingID = %1").arg(id)), fine);

    // The booking dialog's save: one transaction, rolled back on the failure.
    ASSERT_TRUE(mdlWyADOUtils::WyADOTransactionBeginTrans(conn));
    BookingEntity first = newBooking(fine);
    EXPECT_FALSE(BookingEntityCreate(conn, first).Failed);
    // The failed Create must not end the caller's transaction, otherwise the rollback below would
    // have nothing to undo. PostgreSQL matters here because a failed statement puts its whole
    // transaction in an error state.
    EXPECT_TRUE(BookingEntityCreate(conn, b).Failed);
    ASSERT_TRUE(mdlWyADOUtils::WyADOTransactionRollback(conn));
    // The one row left is Paul's booking from before the transaction began.
    EXPECT_EQ(bookingCount(), 1) << "the rollback takes the first row back too";
}

// ---- Delete ----------------------------------------------------------------------------

TEST_P(BookingTest, DeleteRemovesTheOneBookingAndCountsAGoneOneAsDeleted)
{
    const qint32 visitor = addVisitor(QStringLiteral("Rae"));
    // Both bookings have the same visitor and day, so only the booking number can tell the delete
    // which one to take.
    const qint32 keep = addBooking(visitor);
    const qint32 drop = addBooking(visitor);
    EXPECT_TRUE(BookingEntityDelete(conn, drop));
    EXPECT_EQ(bookingCount(), 1);
    EXPECT_FALSE(BookingEntityGet(conn, drop, false).Valid);
    EXPECT_TRUE(BookingEntityGet(conn, keep, false).Valid);
    EXPECT_TRUE(BookingEntityDelete(conn, drop)) << "already gone: the statement still ran";
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(BookingTest, DeleteOfNoNumberRunsNothingAndAFailingStatementIsReported)
{
    addBooking(addVisitor(QStringLiteral("Sam")));
    // Never opened, so any use of it would fail. The number is checked first, and no message
    // appears.
    mdlWyADOUtils::ADOConnectionInfo closed;
    for (qint32 id : {0, -5}) {
        EXPECT_FALSE(BookingEntityDelete(conn, id)) << id;
        EXPECT_FALSE(BookingEntityDelete(closed, id)) << id;
    }
    EXPECT_EQ(prompts.count(), 0u) << "no statement ran, so nothing could complain";
    EXPECT_EQ(bookingCount(), 1);

    // PostgreSQL will not drop a table that a view depends on unless told to CASCADE.
    sql(isPg() ? QStringLiteral("DROP TABLE Bookings CASCADE") : QStringLiteral("DROP TABLE Bookings"));
    // 1 is a usable number, so this time the statement does run and fails on the missing table.
    EXPECT_FALSE(BookingEntityDelete(conn, 1));
    // An ASSERT, because last() on the next line needs at least one prompt.
    ASSERT_GE(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Execute SQL Via ADO"));
}

TEST_P(BookingTest, DeleteInsideTheVisitSaveIsUndoneByItsRollback)
{
    const qint32 id = addBooking(addVisitor(QStringLiteral("Tom")));
    ASSERT_TRUE(mdlWyADOUtils::WyADOTransactionBeginTrans(conn));
    // The delete has to join the open transaction and not commit by itself, or the rollback could
    // not bring the booking back.
    EXPECT_TRUE(BookingEntityDelete(conn, id));
    EXPECT_FALSE(BookingEntityGet(conn, id, false).Valid) << "gone inside the transaction";
    ASSERT_TRUE(mdlWyADOUtils::WyADOTransactionRollback(conn));
    EXPECT_TRUE(BookingEntityGet(conn, id, false).Valid);
}

} // namespace

// Tests written with TEST_P run only once they are instantiated with parameters; this line does
// that for the fixture, for the engines to be tested.
GANTRO_DB_TEST_ENGINES(BookingTest);
