// The engine dialect's literals against rows stored the way the data layer
// stores them: dates and times as zone-free text 'YYYY-MM-DD HH:MM:SS' (a Date
// column at midnight, a Time column on 1899-12-30), Yes/No as -1/0, text
// compared without regard to case.

#include "base/mdlWyBaseSQLUtils.h"
#include "platform/vb/Conversions.h"
#include "tests/support/TestSupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

using namespace mdlWyBaseSQLUtils;
using vb::Value;

namespace {

class EngineLiteralsOnSQLite : public ::testing::Test {
protected:
    void SetUp() override
    {
        SQLSetDefaultDialect(SQLDialectEngine);
        connName_ = QUuid::createUuid().toString();
        auto db = QSqlDatabase::addDatabase("QSQLITE", connName_);
        db.setDatabaseName(":memory:");
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        exec("CREATE TABLE Badges (BadgeID INTEGER PRIMARY KEY AUTOINCREMENT,"
             " Holder TEXT COLLATE NOCASE, ValidFrom DATETIME, ExpiresAt DATETIME,"
             " AlertTime DATETIME, IsExpired SMALLINT, Charge DOUBLE)");
        exec("INSERT INTO Badges (BadgeID, Holder, ValidFrom, ExpiresAt, AlertTime, IsExpired, Charge) VALUES"
             " (1, 'O''Brien', '2002-11-05 00:00:00', '2002-11-05 17:30:00', '1899-12-30 09:14:31', 0, 1.5),"
             " (2, 'Acme Visitor', '2002-11-04 00:00:00', '2002-11-06 00:00:00', '1899-12-30 16:00:00', -1, 2.25),"
             " (12, 'acme host', '2002-11-06 00:00:00', NULL, NULL, 0, NULL),"
             " (13, 'Wow! Events', '2002-11-07 00:00:00', NULL, NULL, 0, NULL)");
    }
    void TearDown() override
    {
        SQLSetDefaultDialect(0, 0);
        QSqlDatabase::removeDatabase(connName_);
    }

    void exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(connName_));
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
    }

    // The BadgeIDs that a condition finds, in order.
    std::vector<int> ids(const QString& where)
    {
        QSqlQuery q(QSqlDatabase::database(connName_));
        const QString sql = "SELECT BadgeID\r\nFROM Badges\r\nWHERE (" + where + ")\r\nORDER BY BadgeID";
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
        std::vector<int> found;
        while (q.next())
            found.push_back(q.value(0).toInt());
        return found;
    }

    QString connName_;
};

using Ids = std::vector<int>;

} // namespace

TEST_F(EngineLiteralsOnSQLite, DatesFindStoredDatesAndTimes)
{
    const Value day(vb::makeDate(2002, 11, 5));
    const Value dayWithTime(vb::makeDate(2002, 11, 5, 17, 30, 0));
    // A date-only literal meets the stored midnight value.
    EXPECT_EQ(ids(SQLDate(day, false, true, "ValidFrom")), Ids{1});
    // A date with a time of day, compared as a day, still finds the midnight row.
    EXPECT_EQ(ids(SQLDate(dayWithTime, false, true, "ValidFrom")), Ids{1});
    EXPECT_EQ(ids(SQLDate(dayWithTime, true, true, "ExpiresAt")), Ids{1});
    // "ExpiresAt < <today>": a badge expiring at 17:30 on the 5th has expired
    // by the 6th but not by the 5th.
    EXPECT_EQ(ids("ExpiresAt < " + SQLDate(Value(vb::makeDate(2002, 11, 6)), false)), Ids{1});
    EXPECT_EQ(ids("ExpiresAt < " + SQLDate(day, false)), Ids{});
    EXPECT_EQ(ids("ValidFrom <= " + SQLDate(day, false) + " AND ValidFrom >= " + SQLDate(Value(vb::makeDate(2002, 11, 4)), false)), (Ids{1, 2}));
    // A time alone meets the stored time on the zero date.
    EXPECT_EQ(ids(SQLDate(Value(vb::TimeSerial(9, 14, 31)), true, true, "AlertTime")), Ids{1});
    EXPECT_EQ(ids("AlertTime > " + SQLDate(Value(vb::TimeSerial(12, 0, 0)), true)), Ids{2});
    EXPECT_EQ(ids(SQLDate(Value::null(), true, true, "ExpiresAt")), (Ids{12, 13}));
}

TEST_F(EngineLiteralsOnSQLite, BooleansNumbersTextsAndWildcards)
{
    EXPECT_EQ(ids(SQLBool(Value(true), "IsExpired")), Ids{2});
    EXPECT_EQ(ids(SQLBool(Value(false), "IsExpired")), (Ids{1, 12, 13}));
    EXPECT_EQ(ids(SQLNumber(Value("12"), "BadgeID")), Ids{12});
    {
        vb::ScopedRegionalLocale german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(ids(SQLNumber(Value(1.5), "Charge")), Ids{1});
        EXPECT_EQ(ids(SQLNumber(Value("2,25"), "Charge")), Ids{2});
    }
    // Text that is not a number can neither fail the statement nor widen it.
    EXPECT_EQ(ids(SQLNumber(Value("1 OR 1=1"), "BadgeID")), Ids{});
    EXPECT_EQ(ids(SQLNumber(Value("1); DELETE FROM Badges; --"), "BadgeID")), Ids{});
    EXPECT_EQ(ids(SQLDate(Value("x' OR 'a'='a"), true, true, "ValidFrom")), Ids{});
    EXPECT_EQ(ids("1=1"), (Ids{1, 2, 12, 13})); // nothing was deleted

    EXPECT_EQ(ids(SQLText(Value("O'Brien"), "Holder")), Ids{1});
    EXPECT_EQ(ids(SQLText(Value("x' OR 'a'='a"), "Holder")), Ids{});
    EXPECT_EQ(ids("Holder LIKE " + SQLText(SQLConvertWildcards("acme*"))), (Ids{2, 12}));
    EXPECT_EQ(ids("Holder LIKE " + SQLText(SQLConvertWildcards("Acme?Host"))), Ids{12});
    EXPECT_EQ(ids("Holder LIKE " + SQLText(SQLConvertWildcards("wow!*"))), Ids{13});
}
