// The schema upgrade of older data files, on both engines: each step on a
// file of the older shape, the views giving the old rows with the new
// columns, a current file left exactly as it was, the failures (a view that
// cannot be split, a view the engine refuses, a missing view) with their
// boxes, and a data folder that may only be read.

#include "tests/Gantro/common/ShellDbFixture.h"
#include "tests/Gantro/shell/OlderDataFile.h"

#include "Gantro/shell/mdlGantroMain.h"
#include "base/mdlWyBaseErrorReport.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ado/Schema.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace mdlGantroMain;
using mdlWyADOUtils::ADOConnectionInfo;
using vb::Value;

namespace {

// Checks the start-up upgrade of a data file's schema, from the bare text rewrites to the whole
// check on real files. One fixture builds a file of the older shape, the other a current one, and
// both share helpers that read views, indexes and rows from the file. The steps are run singly in
// their order, since the views name columns that the table step adds, or together through
// DATACheckSchema, which stops at the first failing step and shows a warning box. Snapshots of the
// schema show whether a run wrote anything. The read-only cases open their own SQLite files
// without a fixture and, under root, run in a child process.
const QString CRLF = QStringLiteral("\r\n");

// ---- the text rewrites alone ---------------------------------------------------------

TEST(ViewTextRewrite, SplitsAtTheFirstFromOrAtAFromStartingALine)
{
    // Both rewriters put the new columns before the From they find and start a new line there.
    // They differ in the search: the first takes the earliest "From" in whatever case, even within
    // ValidFrom; the other wants From as a whole word at the start of a line, with nothing but
    // blanks before it, so "Fromage" does not count. The line version also drops blank lines
    // around the split and at the end.
    struct Case {
        const char* what;
        QString text;
        bool atLine;
        // Nullopt means that no place to split was found, so the caller has no new text and must
        // leave the view alone.
        std::optional<QString> expected;
    } cases[] = {
        {"FROM on its own line", "SELECT a, b\r\nFROM t", false, QStringLiteral("SELECT a, b, X.c\r\nFROM t")},
        {"FROM on the select line", "SELECT a, b FROM t", false, QStringLiteral("SELECT a, b, X.c\r\nFROM t")},
        {"any case", "select a from t", false, QStringLiteral("select a, X.c\r\nfrom t")},
        {"the first From even inside a word", "SELECT ValidFrom\r\nFROM t", false,
         QStringLiteral("SELECT Valid, X.c\r\nFrom\r\nFROM t")},
        {"no From", "SELECT 1", false, std::nullopt},
        {"line From after CR LF pairs", "SELECT a\r\n\r\nFROM t\r\n\r\n", true, QStringLiteral("SELECT a, X.c\r\nFROM t")},
        {"line From past a From inside a word", "SELECT ValidFrom\r\nFROM t", true,
         QStringLiteral("SELECT ValidFrom, X.c\r\nFROM t")},
        {"the engine's own layout: LF and an indented FROM", " SELECT b.validfrom,\n    b.x\n   FROM b;", true,
         QStringLiteral(" SELECT b.validfrom,\n    b.x, X.c\r\nFROM b;")},
        {"FROM not starting a line", "SELECT a, b FROM t", true, std::nullopt},
        {"From inside a word at a line start", "SELECT a\r\nFromage", true, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = c.atLine ? ViewTextAddAtLineFrom(c.text, {QStringLiteral("X.c")})
                                  : ViewTextAddAtFirstFrom(c.text, {QStringLiteral("X.c")});
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // Several columns are added in the order given, each behind its own comma, after those the
    // view already has.
    EXPECT_EQ(ViewTextAddAtFirstFrom(QStringLiteral("SELECT a\r\nFROM t"), {QStringLiteral("V.x"), QStringLiteral("V.y")}),
              QStringLiteral("SELECT a, V.x, V.y\r\nFROM t"));
}

TEST(SchemaRoutines, RefuseNamesThatAreNoPlainIdentifiers)
{
    // Object names cannot be passed to an engine as parameters and go into the statement as text,
    // so they are held to letters, digits and underscores, with no digit first.
    for (const char* name : {"vwBadge", "_x1", "Visits"})
        EXPECT_TRUE(ado::isPlainIdentifier(QString::fromLatin1(name))) << name;
    for (const char* name : {"", "1x", "vw Badge", "x;DROP TABLE Visits", "a.b", "\"v\""})
        EXPECT_FALSE(ado::isPlainIdentifier(QString::fromLatin1(name))) << name;
    // Never opened, so that a name wrongly let through could not reach any data file.
    ado::Connection unopened;
    EXPECT_THROW(ado::addDateTimeColumn(unopened, QStringLiteral("Visits; DROP TABLE Visits"), QStringLiteral("x")),
                 vb::RuntimeError);
    EXPECT_THROW(ado::replaceView(unopened, QStringLiteral("v x"), QStringLiteral("SELECT 1")), vb::RuntimeError);
}

// ---- on the data --------------------------------------------------------------------------

class UpgradeFixture : public ShellDbFixture {
protected:
    void SetUp() override
    {
        ShellDbFixture::SetUp();
        // Returning early from the base SetUp does not stop this one, so a skip or a fatal failure
        // there has to be asked for before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The warning box carries the program title, and the tests tell it by "Gantro" from the
        // box of a single step, which is titled with the step's name.
        ui::setProgramTitle(QStringLiteral("Gantro"));
    }

    std::optional<QString> viewText(const QString& view) { return ado::viewText(*conn.Connection, view); }
    // The fields the object gives, read as the program reads them.
    bool hasField(const QString& object, const QString& field)
    {
        // WHERE 1 = 0 gives the columns without reading a row. A table or view that is not there
        // gives no open recordset, so false can mean that the object or just the field is missing;
        // opens() tells the two apart.
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(conn, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(object),
                                                           mdlWyADOUtils::WyADOCursorClientStatic, false);
        return mdlWyADOUtils::WyADORecordsetIsOpen(rs, false) && mdlWyADOUtils::WyADORecordsetHasField(rs, field);
    }
    bool opens(const QString& object)
    {
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(conn, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(object),
                                                           mdlWyADOUtils::WyADOCursorClientStatic, false);
        return mdlWyADOUtils::WyADORecordsetIsOpen(rs, false);
    }
    // Every view's text and SQLite's schema counter: equal when nothing was written.
    QStringList schemaSnapshot()
    {
        QStringList snap;
        for (const QString& v : mdlGantroSchema::ViewNames())
            snap << v + QLatin1Char('=') + viewText(v).value_or(QStringLiteral("<none>"));
        // SQLite raises schema_version with each schema change, so even a view dropped and made
        // again with the same text is noticed. PostgreSQL has no such counter, so the columns of
        // Visits and the object numbers of the indexes and the marks table are taken instead.
        if (!isPg())
            snap << vb::CStr(scalar(QStringLiteral("PRAGMA schema_version")));
        else
            snap << vb::CStr(scalar(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                                   "WHERE attrelid = 'visits'::regclass AND attnum > 0")))
                 // An index made again has a new number.
                 << vb::CStr(scalar(QStringLiteral("SELECT string_agg(c.relname || '=' || c.oid::text, ',' ORDER BY "
                                                   "c.relname) FROM pg_index AS i JOIN pg_class AS c ON c.oid = "
                                                   "i.indexrelid WHERE i.indrelid = 'visitshistory'::regclass")))
                 // And so has a table.
                 << vb::CStr(scalar(QStringLiteral("SELECT COALESCE(to_regclass('ado_transaction_marks')::oid::text, "
                                                   "'<none>')")));
        return snap;
    }
    void replaceViewText(const QString& view, const QString& text)
    {
        // The old view goes first, as CREATE VIEW refuses a name in use. SQLite then keeps the new
        // text as written, which lets a test choose where FROM stands; PostgreSQL stores the view
        // in its own layout.
        sql(QStringLiteral("DROP VIEW %1").arg(view));
        sql(QStringLiteral("CREATE VIEW %1 AS %2").arg(view, text));
    }
    // The rows of an older desk, written as the older release wrote them.
    void addOlderRows()
    {
        // The rows name only columns that the older tables have, so they can be written before any
        // upgrade step. The keys are left in badge, visit and booking for the checks. The visit is
        // signed by desk1 and the booking by desk2, so a view that reads the wrong table's
        // CreatedBy gives itself away.
        const qint32 visitor = addVisitor(QStringLiteral("Alice Archer"));
        badge = addBadge(visitor);
        sql(QStringLiteral("INSERT INTO Visits (BadgeID, DateIn, TimeIn, VisitSiteID, CreatedAt, CreatedBy, UpdatedAt, "
                           "UpdatedBy) VALUES (%1, '2026-12-17 00:00:00', '1899-12-30 09:15:00', 1, "
                           "'2026-12-17 09:15:00', 'desk1', '2026-12-17 09:15:00', 'desk1')")
                .arg(badge));
        // Has to follow its own INSERT directly, before another row is added to the table.
        visit = lastKey(QStringLiteral("VisitID"), QStringLiteral("Visits"));
        sql(QStringLiteral("INSERT INTO Bookings (VisitorID, BadgeID, BookedDate, BookedTime, BookedSiteID, VTID, "
                           "CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) VALUES (%1, %2, '2026-12-18 00:00:00', "
                           "'1899-12-30 14:00:00', 1, 1, '2026-12-16 11:00:00', 'desk2', '2026-12-16 11:00:00', 'desk2')")
                .arg(visitor)
                .arg(badge));
        booking = lastKey(QStringLiteral("BookingID"), QStringLiteral("Bookings"));
    }
    std::vector<QString> boxTexts() const
    {
        std::vector<QString> texts;
        // The title is put before the text, so one comparison covers which box it was, what it
        // said and in what order it came.
        for (const auto& r : prompts.records())
            texts.push_back(r.title + QStringLiteral(": ") + r.text);
        return texts;
    }
    // Whether the one-open-visit-per-badge index is in the file.
    bool hasIndex()
    {
        // PostgreSQL folds unquoted names to lower case, so the name is lowered before it is
        // looked up there. to_regclass gives NULL for an unknown name where a cast to regclass
        // would raise an error.
        const QString name = mdlGantroSchema::OpenVisitPerBadgeIndexName();
        return count(isPg() ? QStringLiteral("SELECT COUNT(*) FROM (SELECT to_regclass('%1') AS found) AS x "
                                             "WHERE found IS NOT NULL").arg(name.toLower())
                            : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '%1'")
                                  .arg(name))
            > 0;
    }
    // The title is the one set in SetUp, joined as boxTexts() joins it, so the two can be compared
    // directly.
    QString warningBox() const { return QStringLiteral("Gantro: ") + DATACheckSchemaWarningText(); }
    // The columns of the index of VisitsHistory by that name, in order ("" when there is none).
    QString historyIndexColumns(const QString& name)
    {
        // The order of the columns matters as much as their names: "badgeid,historicid" serves a
        // search by badge and then key, the reverse would not. Both queries therefore sort by the
        // position in the index, and both give lower-case names so that one expected text fits
        // either engine. An index of that name on another table counts as none.
        return vb::CStr(scalar(
            isPg() ? QStringLiteral("SELECT COALESCE(string_agg(a.attname, ',' ORDER BY k.n), '') FROM pg_index AS i "
                                    "CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, n) JOIN "
                                    "pg_attribute AS a ON a.attrelid = i.indrelid AND a.attnum = k.attnum WHERE "
                                    "i.indexrelid = to_regclass('%1') AND i.indrelid = 'visitshistory'::regclass")
                         .arg(name.toLower())
                   : QStringLiteral("SELECT COALESCE(group_concat(lower(name), ','), '') FROM (SELECT name FROM "
                                    "pragma_index_info('%1') ORDER BY seqno) WHERE EXISTS (SELECT 1 FROM sqlite_master "
                                    "WHERE type = 'index' AND name = '%1' AND tbl_name = 'VisitsHistory')")
                         .arg(name)));
    }

    // Zero until addOlderRows() has run; a test that uses them must call it first.
    qint32 badge = 0, visit = 0, booking = 0;
};

class OlderFileUpgrade : public UpgradeFixture {
protected:
    // Replaces the schema the fixture would build with the older one, so the tests of this class
    // begin on a file that still needs each step.
    bool makeSchema(ado::Connection& connection, QString* error) override
    {
        return olderfile::createOlderShape(connection, error);
    }
};

// Keeps the schema that the base fixture makes, the current one, on which the check should find
// nothing to do.
class CurrentFileUpgrade : public UpgradeFixture {};

TEST_P(OlderFileUpgrade, EachStepAddsItsPartAndTheViewsGiveTheOldRowsWithTheNewColumns)
{
    addOlderRows();
    // Shows that the file really is of the older shape; on a current one the steps below would
    // pass without doing anything.
    ASSERT_FALSE(hasField(QStringLiteral("Visits"), QStringLiteral("AlertAt")));
    ASSERT_FALSE(opens(QStringLiteral("vwVisitsLogoutCheck")));

    // The table goes first: the views rewritten next name Visits.AlertAt and Visits.LogoutAt,
    // which the engine would refuse while the columns are missing.
    ASSERT_TRUE(DATACheckTableVisits(conn));
    EXPECT_TRUE(hasField(QStringLiteral("Visits"), QStringLiteral("AlertAt")));
    EXPECT_TRUE(hasField(QStringLiteral("Visits"), QStringLiteral("LogoutAt")));
    EXPECT_FALSE(hasField(QStringLiteral("vwVisitsEntity"), QStringLiteral("AlertAt"))) << "one step at a time";
    // The new columns take a value at once through the same connection.
    sql(QStringLiteral("UPDATE Visits SET AlertAt = '2026-12-17 17:00:00' WHERE VisitID = %1").arg(visit));

    ASSERT_TRUE(DATACheckViewVisitsEntity(conn));
    ASSERT_TRUE(DATACheckViewVisitsCurrent(conn));
    for (const char* view : {"vwVisitsEntity", "vwVisitsCurrent"}) {
        const QString v = QString::fromLatin1(view);
        // VisitorName is a column the view had before, so this shows that the rewrite kept the old
        // columns and joins along with the old row.
        EXPECT_EQ(vb::CStr(scalar(QStringLiteral("SELECT VisitorName FROM %1 WHERE VisitID = %2").arg(v).arg(visit))),
                  QStringLiteral("Alice Archer")) << view;
        EXPECT_EQ(scalar(QStringLiteral("SELECT AlertAt FROM %1 WHERE VisitID = %2").arg(v).arg(visit)),
                  Value(vb::makeDate(2026, 12, 17, 17, 0, 0))) << view;
        // The column nobody has filled stays Null for old rows and gets no made-up time.
        EXPECT_TRUE(scalar(QStringLiteral("SELECT LogoutAt FROM %1 WHERE VisitID = %2").arg(v).arg(visit)).isNull()) << view;
    }
    // Only SQLite gives the text back as it was written, so the exact layout can be compared there
    // alone; on PostgreSQL the values above have to do.
    if (!isPg()) {
        EXPECT_EQ(viewText(QStringLiteral("vwVisitsEntity")),
                  olderfile::visitsEntitySelect() + QStringLiteral(", Visits.AlertAt, Visits.LogoutAt") + CRLF
                      + olderfile::visitsEntityFrom());
    }

    ASSERT_TRUE(DATACheckViewVisitsLogoutCheck(conn));
    // Read through the new view, the open visit leads to its badge, so the view not only exists
    // but gives the older row.
    EXPECT_EQ(vb::CLng(scalar(QStringLiteral("SELECT BadgeID FROM vwVisitsLogoutCheck WHERE VisitID = %1").arg(visit))), badge);
    if (!isPg()) {
        // SQLite keeps the statement without its closing ";".
        EXPECT_EQ(viewText(QStringLiteral("vwVisitsLogoutCheck")), mdlGantroSchema::VisitsLogoutCheckSelect().chopped(1));
    }

    ASSERT_TRUE(DATACheckViewBadge(conn));
    EXPECT_EQ(vb::CLng(scalar(QStringLiteral("SELECT VTID FROM vwBadge WHERE BadgeID = %1").arg(badge))), 1);
    // VisitID was in this view before; that it still finds the open visit shows that the part from
    // FROM on was kept whole.
    EXPECT_EQ(vb::CLng(scalar(QStringLiteral("SELECT VisitID FROM vwBadge WHERE BadgeID = %1").arg(badge))), visit);
    if (!isPg()) {
        EXPECT_EQ(viewText(QStringLiteral("vwBadge")),
                  olderfile::badgeSelect() + QStringLiteral(", Badges.VTID") + CRLF + olderfile::badgeFrom());
    }

    ASSERT_TRUE(DATACheckViewVisitsFuture(conn));
    // desk2 signed the booking alone, so the name shows that the new column comes from Bookings
    // and not from the visit, which desk1 signed.
    EXPECT_EQ(vb::CStr(scalar(QStringLiteral("SELECT CreatedBy FROM vwVisitsFuture WHERE BookingID = %1").arg(booking))),
              QStringLiteral("desk2"));

    ASSERT_FALSE(hasIndex());
    // Can succeed here because the older rows hold a single open visit for the badge.
    ASSERT_TRUE(DATACheckIndexVisitsBadge(conn));
    EXPECT_TRUE(hasIndex());

    ASSERT_TRUE(DATACheckIndexHistoryBadge(conn));
    EXPECT_EQ(historyIndexColumns(mdlGantroSchema::HistoryBadgeIndexName()), QStringLiteral("badgeid,historicid"));

    // PostgreSQL: the data layer's table of transaction marks, written by
    // the desk's next transaction; nothing on SQLite.
    const auto marks = [&] {
        return isPg() ? count(QStringLiteral("SELECT COUNT(*) FROM (SELECT to_regclass('ado_transaction_marks') AS "
                                             "found) AS x WHERE found IS NOT NULL"))
                      : count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%mark%'"));
    };
    ASSERT_EQ(marks(), 0);
    ASSERT_TRUE(DATACheckTransactionMarks(conn));
    // One table on PostgreSQL, nothing on SQLite, where the step still has to report success.
    ASSERT_EQ(marks(), isPg() ? 1 : 0);
    if (isPg()) {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ado_transaction_marks")), 0);
        mdlWyADOUtils::WyADOTransaction transaction(conn);
        ASSERT_TRUE(transaction.begun());
        // Counted inside the open transaction: the mark is written at its begin, not at its
        // commit.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ado_transaction_marks")), 1) << "the desk's mark";
        EXPECT_TRUE(transaction.commit());
    }
    EXPECT_EQ(prompts.count(), 0u) << "no box on the way";

    // Done: the whole check now passes and writes nothing more.
    const QStringList before = schemaSnapshot();
    EXPECT_TRUE(DATACheckSchema(conn));
    EXPECT_EQ(schemaSnapshot(), before);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(OlderFileUpgrade, TheWholeCheckUpgradesOnceAndASecondRunWritesNothing)
{
    addOlderRows();
    EXPECT_TRUE(DATACheckSchema(conn));
    EXPECT_EQ(prompts.count(), 0u);
    // Taken after the first run, not before it: the first run is meant to write, the second is
    // not.
    const QStringList once = schemaSnapshot();
    EXPECT_TRUE(DATACheckSchema(conn));
    EXPECT_EQ(schemaSnapshot(), once);
    for (const char* field : {"AlertAt", "LogoutAt"})
        EXPECT_TRUE(hasField(QStringLiteral("vwVisitsCurrent"), QString::fromLatin1(field))) << field;
    EXPECT_TRUE(hasField(QStringLiteral("vwBadge"), QStringLiteral("VTID")));
    EXPECT_TRUE(hasField(QStringLiteral("vwVisitsFuture"), QStringLiteral("CreatedBy")));
    // The one older visit is listed once, so the added columns brought in no join that repeats or
    // loses rows.
    EXPECT_EQ(vb::CLng(scalar(QStringLiteral("SELECT COUNT(*) FROM vwVisitsCurrent"))), 1);
}

// The index that holds one open visit per badge: added to an older file whose
// badges have one open visit each; left out, with one line in the error log
// and no box, while a badge has two; added at a later start once they are
// booked out.
TEST_P(OlderFileUpgrade, TheOneOpenVisitPerBadgeIndexIsAddedOnlyWhenNoBadgeHasTwo)
{
    QTemporaryDir logDir;
    ASSERT_TRUE(logDir.isValid());
    // The error log is switched on for a folder of this test's own, so its lines can be counted
    // exactly; the last line of the test switches it off again before the folder goes.
    mdlWyBaseErrorReport::ErrReportSetup(vb::Value::missing(), vb::Value(true), vb::Value(logDir.path()));
    auto logLines = [&] {
        QStringList lines;
        for (const QString& name : QDir(logDir.path()).entryList({QStringLiteral("Err-*.log")}, QDir::Files)) {
            QFile f(QDir(logDir.path()).filePath(name));
            // Splitting at runs of CR and LF makes one break of a CR LF pair, and empty parts are
            // dropped, so the count is that of written lines.
            if (f.open(QIODevice::ReadOnly))
                lines += QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                              Qt::SkipEmptyParts);
        }
        return lines;
    };
    // Gives the statement as text and does not run it, because it is used in two ways: through
    // sql() where it should work, and directly on the connection where the engine is expected to
    // refuse it.
    auto insertOpenVisit = [](qint32 badgeId) {
        return QStringLiteral("INSERT INTO Visits (BadgeID, DateIn, TimeIn, VisitSiteID, CreatedAt, CreatedBy, UpdatedAt, "
                              "UpdatedBy) VALUES (%1, '2026-12-17 00:00:00', '1899-12-30 10:00:00', 1, "
                              "'2026-12-17 10:00:00', 'desk2', '2026-12-17 10:00:00', 'desk2')")
            .arg(badgeId);
    };
    auto addOpenVisit = [&](qint32 badgeId) {
        sql(insertOpenVisit(badgeId));
        return lastKey(QStringLiteral("VisitID"), QStringLiteral("Visits"));
    };

    addOlderRows();
    // The badge already has the visit from addOlderRows(), so this second one is what keeps the
    // index out.
    const qint32 twice = addOpenVisit(badge);
    addOpenVisit(0);
    addOpenVisit(0); // rows without a badge number never count
    ASSERT_FALSE(hasIndex());
    // Two open visits on one badge are no failure of the check: the step logs them and the
    // start-up goes on, unlike a view that cannot be upgraded.
    EXPECT_TRUE(DATACheckSchema(conn)) << "the start-up goes on";
    EXPECT_EQ(prompts.count(), 0u) << "no box";
    EXPECT_FALSE(hasIndex());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(badge)), 2)
        << "the file is left as it is";
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    // The line names the step, so someone reading the log can tell which part was left out.
    EXPECT_TRUE(lines.first().contains(QStringLiteral("DATACheckIndexVisitsBadge"))) << lines.first().toStdString();

    // The extra visit booked out: the next start adds the index, and the
    // engine refuses a second open visit on the badge from then on.
    sql(QStringLiteral("DELETE FROM Visits WHERE VisitID = %1").arg(twice));
    EXPECT_TRUE(DATACheckSchema(conn));
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_TRUE(hasIndex());
    // Still the one line of the first start; a start that can add the index writes nothing to the
    // log.
    EXPECT_EQ(logLines().size(), 1) << "no new line";
    const QStringList once = schemaSnapshot();
    EXPECT_TRUE(DATACheckSchema(conn));
    EXPECT_EQ(schemaSnapshot(), once) << "a second start writes nothing";
    // Added with the index already in place and accepted, the third row without a badge number, so
    // the index does not cover badge 0.
    addOpenVisit(0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = 0")), 3);
    // Run straight on the connection so that the engine's refusal reaches the test as an
    // exception. The count after it shows that the refused row was not kept.
    EXPECT_THROW(conn.Connection->execute(insertOpenVisit(badge)), std::exception);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(badge)), 1);
    mdlWyBaseErrorReport::ErrReportSetup(vb::Value::missing(), vb::Value(false), vb::Value(QString()));
}

// The latest finished visit of a badge is read from the end of an index by
// badge and key: an older file, indexed by badge alone, gains it at start-up
// and loses the older index; a second start writes nothing.
TEST_P(OlderFileUpgrade, TheFinishedVisitsGainTheirIndexByBadgeAndKeyOnce)
{
    const QString latest = mdlGantroSchema::HistoryBadgeIndexName();
    const QString older = mdlGantroSchema::OlderHistoryBadgeIndexName();
    // The starting point has the older index by badge alone and not yet the new one; otherwise the
    // checks after the upgrade would prove nothing.
    ASSERT_EQ(historyIndexColumns(latest), QString());
    ASSERT_EQ(historyIndexColumns(older), QStringLiteral("badgeid"));

    EXPECT_TRUE(DATACheckSchema(conn));
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_EQ(historyIndexColumns(latest), QStringLiteral("badgeid,historicid"));
    EXPECT_EQ(historyIndexColumns(older), QString()) << "the older index is dropped";

    const QStringList once = schemaSnapshot();
    // The step is run by itself and again within the whole check; both have to see the finished
    // state and leave it alone.
    EXPECT_TRUE(DATACheckIndexHistoryBadge(conn));
    EXPECT_TRUE(DATACheckSchema(conn));
    EXPECT_EQ(schemaSnapshot(), once) << "a second start writes nothing";
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(OlderFileUpgrade, OnlyTheMissingColumnIsAdded)
{
    // Makes a file in which half of the table step is already done, with the date type of the
    // engine under test.
    sql(QStringLiteral("ALTER TABLE Visits ADD COLUMN AlertAt %1").arg(dateTime()));
    addOlderRows();
    sql(QStringLiteral("UPDATE Visits SET AlertAt = '2026-12-17 18:00:00'"));
    // A step that looked for just one of the two columns would stop here or try to add AlertAt
    // twice; each column has to be checked by itself.
    EXPECT_TRUE(DATACheckTableVisits(conn));
    EXPECT_TRUE(hasField(QStringLiteral("Visits"), QStringLiteral("LogoutAt")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AlertAt FROM Visits WHERE VisitID = %1").arg(visit)),
              Value(vb::makeDate(2026, 12, 17, 18, 0, 0)))
        << "the column that was there keeps its values";
}

TEST_P(OlderFileUpgrade, AViewWithItsFromOnTheSelectLineIsStillSplit)
{
    addOlderRows();
    // A single blank now stands where the line break was. This view's step splits at the first
    // From wherever it stands, so it copes; the badge view's step, tested next, does not.
    replaceViewText(QStringLiteral("vwVisitsEntity"), olderfile::visitsEntitySelect() + QStringLiteral(" ") + olderfile::visitsEntityFrom());
    ASSERT_TRUE(DATACheckTableVisits(conn));
    ASSERT_TRUE(DATACheckViewVisitsEntity(conn));
    EXPECT_TRUE(hasField(QStringLiteral("vwVisitsEntity"), QStringLiteral("LogoutAt")));
    EXPECT_EQ(vb::CLng(scalar(QStringLiteral("SELECT BadgeID FROM vwVisitsEntity WHERE VisitID = %1").arg(visit))), badge);
    if (!isPg()) {
        // The same text as from the usual layout: the blank before FROM is replaced by the line
        // break.
        EXPECT_EQ(viewText(QStringLiteral("vwVisitsEntity")),
                  olderfile::visitsEntitySelect() + QStringLiteral(", Visits.AlertAt, Visits.LogoutAt") + CRLF
                      + olderfile::visitsEntityFrom());
    }
}

TEST_P(OlderFileUpgrade, ABadgeViewWithoutALineBreakBeforeItsFromFailsAndStaysAsItWas)
{
    addOlderRows();
    // The same change as in the test before, made to the view whose step needs FROM at the start
    // of a line.
    const QString oneLine = olderfile::badgeSelect() + QStringLiteral(" ") + olderfile::badgeFrom();
    replaceViewText(QStringLiteral("vwBadge"), oneLine);
    const bool ok = DATACheckSchema(conn);
    if (isPg()) {
        // The server gives every view back in its own layout, FROM on a line
        // of its own: the split point is always there.
        EXPECT_TRUE(ok);
        EXPECT_TRUE(hasField(QStringLiteral("vwBadge"), QStringLiteral("VTID")));
        return;
    }
    EXPECT_FALSE(ok);
    // Finding no split point is no engine error, so the step has no error box of its own and only
    // the closing warning is shown.
    EXPECT_EQ(boxTexts(), std::vector<QString>{warningBox()}) << "the step itself shows nothing";
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Critical);
    EXPECT_EQ(viewText(QStringLiteral("vwBadge")), oneLine);
    // The badge view comes after the visits steps. A failure does not undo what earlier steps
    // wrote, and a later start finds that work done.
    EXPECT_TRUE(opens(QStringLiteral("vwVisitsLogoutCheck"))) << "the steps before it stay done";
    EXPECT_TRUE(hasField(QStringLiteral("Visits"), QStringLiteral("AlertAt")));
}

TEST_P(OlderFileUpgrade, AViewNamingVisitsByAnotherNameIsRefusedByTheEngineAndStays)
{
    addOlderRows();
    // Visits is "V" here: "Visits.AlertAt" names nothing.
    const QString aliased = QStringLiteral("SELECT V.VisitID, V.BadgeID, V.DateIn") + CRLF + QStringLiteral("FROM Visits AS V");
    replaceViewText(QStringLiteral("vwVisitsEntity"), aliased);
    // Read back from the engine and not taken from the text above, since PostgreSQL gives a view
    // back in its own layout.
    const auto before = viewText(QStringLiteral("vwVisitsEntity"));
    EXPECT_FALSE(DATACheckSchema(conn));
    // This text could be split, so the statement reached the engine and was refused there: first
    // the step's box for that error, then the warning of the whole check.
    ASSERT_EQ(prompts.count(), 2u);
    EXPECT_EQ(prompts.records()[0].title, QStringLiteral("DATACheckViewVisitsEntity")) << "the step's own error box";
    EXPECT_EQ(prompts.last().title + QStringLiteral(": ") + prompts.last().text, warningBox());
    EXPECT_EQ(viewText(QStringLiteral("vwVisitsEntity")), before);
    // Replacing a view must not leave it dropped when the new text is refused, or the program
    // would lose a view it could still read.
    EXPECT_EQ(vb::CLng(scalar(QStringLiteral("SELECT BadgeID FROM vwVisitsEntity WHERE VisitID = %1").arg(visit))), badge)
        << "the old view still reads";
}

TEST_P(OlderFileUpgrade, AMissingCurrentVisitsViewFailsAMissingLogoutCheckViewIsCreated)
{
    // Later steps cannot rewrite a view that has no text. This one counts as a failure and is not
    // made anew, while the logout check view, absent from older files, is one the upgrade creates.
    sql(QStringLiteral("DROP VIEW vwVisitsCurrent"));
    EXPECT_FALSE(DATACheckSchema(conn));
    EXPECT_EQ(boxTexts(), std::vector<QString>{warningBox()});
    EXPECT_FALSE(opens(QStringLiteral("vwVisitsCurrent"))) << "it is not created";
    EXPECT_FALSE(opens(QStringLiteral("vwVisitsLogoutCheck"))) << "the steps after the failure did not run";
    // Run by itself the step works even without vwVisitsCurrent, so the new view does not depend
    // on it.
    EXPECT_TRUE(DATACheckViewVisitsLogoutCheck(conn));
    EXPECT_TRUE(opens(QStringLiteral("vwVisitsLogoutCheck")));
}

TEST_P(CurrentFileUpgrade, ACurrentFileIsLeftExactlyAsItWas)
{
    // No row is added first: the snapshot covers the schema only, and a step that rewrites a view
    // or index with an equal one would already change it.
    const QStringList before = schemaSnapshot();
    EXPECT_TRUE(DATACheckSchema(conn));
    EXPECT_EQ(schemaSnapshot(), before);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(CurrentFileUpgrade, ANewFileIndexesTheFinishedVisitsByBadgeAndKey)
{
    // New files and upgraded ones have to end up with the same index: by badge and key, without
    // the older one by badge alone.
    EXPECT_EQ(historyIndexColumns(mdlGantroSchema::HistoryBadgeIndexName()), QStringLiteral("badgeid,historicid"));
    EXPECT_EQ(historyIndexColumns(mdlGantroSchema::OlderHistoryBadgeIndexName()), QString());
}

TEST_P(CurrentFileUpgrade, AClosedConnectionFailsTheFirstStep)
{
    // A connection that was never opened. The check has to answer false with its one warning box
    // and not raise an error.
    ADOConnectionInfo closed;
    EXPECT_FALSE(DATACheckSchema(closed));
    EXPECT_EQ(boxTexts(), std::vector<QString>{warningBox()});
    EXPECT_FALSE(DATACheckViewVisitsLogoutCheck(closed));
}

GANTRO_DB_TEST_ENGINES(OlderFileUpgrade);
GANTRO_DB_TEST_ENGINES(CurrentFileUpgrade);

#ifndef GANTRO_TEST_POSTGRESQL
// ---- a data folder that may only be read (SQLite) -----------------------------------

struct ReadOnlyOutcome {
    bool ok;
    // Titles are enough to tell the boxes apart and their order: a step's box bears the step's
    // name, the final warning the program's.
    std::vector<QString> titles;
};

// Does by itself what the fixtures do elsewhere, as it also runs in a child process on a file made
// by its parent. Both the registration and the title have to be set before the check runs.
ReadOnlyOutcome checkFile(const QString& file)
{
    mdlGantroSchema::RegisterWithRecordsets();
    ui::setProgramTitle(QStringLiteral("Gantro"));
    // Has to exist before the check, so that the boxes are recorded and do not wait for someone to
    // press a button.
    ui::PromptRecorder prompts;
    ADOConnectionInfo c = mdlWyADOUtils::WyADOConnectionOpenJet(file);
    EXPECT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(c));
    ReadOnlyOutcome out{DATACheckSchema(c), {}};
    for (const auto& r : prompts.records())
        out.titles.push_back(r.title);
    mdlWyADOUtils::WyADOConnectionClose(c, false);
    return out;
}

TEST(ReadOnlyDataFolder, ChildChecks)
{
    const QString current = qEnvironmentVariable("GANTRO_RO_CURRENT");
    const QString older = qEnvironmentVariable("GANTRO_RO_OLDER");
    // An ordinary run reaches this test too, without the two paths, and skips it; only the parent
    // test below sets them.
    if (current.isEmpty())
        GTEST_SKIP() << "runs only as a child of ReadOnlyDataFolder.ACurrentFileStartsAnOlderOneFailsWithItsBoxes";
    // A current file passes although nothing can be written, which holds only as long as the check
    // reads first and writes just what is missing.
    const ReadOnlyOutcome c = checkFile(current);
    EXPECT_TRUE(c.ok);
    EXPECT_TRUE(c.titles.empty());
    const ReadOnlyOutcome o = checkFile(older);
    EXPECT_FALSE(o.ok);
    // The table step is the first to write, so it fails with its own box, and the warning follows;
    // no later step adds a box.
    EXPECT_EQ(o.titles, (std::vector<QString>{QStringLiteral("DATACheckTableVisits"), QStringLiteral("Gantro")}));
}

void makeFile(const QString& file, bool olderShape)
{
    DbFixture::createSqliteFile(file);
    ado::Connection setup;
    setup.open(DbFixture::jetConnectionString(file));
    QString error;
    // The files are built while their folders can still be written; the permissions are taken away
    // afterwards.
    ASSERT_TRUE(olderShape ? olderfile::createOlderShape(setup, &error) : mdlGantroSchema::CreateSchema(setup, &error))
        << error.toStdString();
}

TEST(ReadOnlyDataFolder, ACurrentFileStartsAnOlderOneFailsWithItsBoxes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath(QStringLiteral("current")));
    QDir().mkpath(dir.filePath(QStringLiteral("older")));
    const QString current = dir.filePath(QStringLiteral("current/GantroDAT.MDB"));
    const QString older = dir.filePath(QStringLiteral("older/GantroDAT.MDB"));
    makeFile(current, false);
    makeFile(older, true);
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // A folder needs the execute bit to be entered. Without write permission on it SQLite cannot
    // make its journal beside the file, so the folder matters as well as the file.
    const auto folder = readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    for (const QString& f : {current, older})
        QFile::setPermissions(f, readOnly);
    // The empty name stands for the temporary folder itself. Qt makes it for its owner alone, so
    // it has to be opened for reading, or the other account could not reach the files below it.
    for (const char* sub : {"current", "older", ""})
        QFile::setPermissions(dir.filePath(QString::fromLatin1(sub)), folder);

    // Permission bits do not hold root back, so for any other account the check can run right
    // here, and for root it needs a process of its own.
    if (::geteuid() != 0) {
        qputenv("GANTRO_RO_CURRENT", QFile::encodeName(current));
        qputenv("GANTRO_RO_OLDER", QFile::encodeName(older));
        const ReadOnlyOutcome c = checkFile(current);
        EXPECT_TRUE(c.ok);
        const ReadOnlyOutcome o = checkFile(older);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.titles, (std::vector<QString>{QStringLiteral("DATACheckTableVisits"), QStringLiteral("Gantro")}));
        qunsetenv("GANTRO_RO_CURRENT");
        qunsetenv("GANTRO_RO_OLDER");
    } else {
        // Root may write anywhere: the check runs as an account that may not.
        const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
        ASSERT_FALSE(runuser.isEmpty());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GANTRO_RO_CURRENT"), current);
        env.insert(QStringLiteral("GANTRO_RO_OLDER"), older);
        // The child would otherwise inherit root's HOME, which the other account may not be able
        // to use.
        env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // Starts this same test program again as an account without rights to the files, limited
        // to the one test that reads the two paths from the environment.
        p.start(runuser, {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                          QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=ReadOnlyDataFolder.ChildChecks")});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray out = p.readAll();
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
        // An exit code of 0 is not enough, since a skipped test or a filter that matches nothing
        // also ends with 0. One passed test shows that the child got the paths and ran the checks.
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    }
    // Gives the owner write permission back, because the temporary folder cannot be emptied and
    // removed without it. The outer folder comes first, then those inside it.
    for (const char* sub : {"", "current", "older"})
        QFile::setPermissions(dir.filePath(QString::fromLatin1(sub)), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
#endif

} // namespace
