/*
 * Checks how the record types of mdlWyBaseRecords are built from loose values, written into a
 * row's columns and joined into text. Most tests walk a table of inputs and expected results, with
 * a label that names the failing row. Column writes go to an in-memory row that stores and counts
 * them, so the result can be read back without a database. Where a stamp is involved the clock is
 * pinned first, because a stamp without a date can be written as the current day.
 */
#include "base/mdlWyBaseRecords.h"
#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/TestSupport.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace mdlWyBaseRecords;
using vb::Value;

namespace {

// A row of named fields; names compare without case, unknown names fail as
// the recordset's do.
class FakeRow : public ado::RowFields {
public:
    // Keys are stored in lower case and each lookup lowers its argument too; if either side
    // stopped doing so, a mixed-case column would no longer be found. A name listed twice
    // collapses into one column.
    explicit FakeRow(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            fields_.insert(QString::fromLatin1(n).toLower(), Value());
    }
    bool hasField(const QString& name) const override { return fields_.contains(name.toLower()); }
    Value fieldValue(const QString& name) const override
    {
        // QMap::value would return a default Value for an unknown key, so without this check a
        // misspelt column would read as an empty one.
        if (!hasField(name))
            throw vb::RuntimeError(3265, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
        return fields_.value(name.toLower());
    }
    void setFieldValue(const QString& name, const Value& value) override
    {
        // The check has to come before the assignment, since operator[] would insert the unknown
        // column. A refused write leaves both the map and the counter as they were.
        if (!hasField(name))
            throw vb::RuntimeError(3265, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
        fields_[name.toLower()] = value;
        ++writes;
    }
    // Counts writes that went through, even when the new value equals the old one, so a test can
    // show that no further column was touched.
    int writes = 0;

private:
    QMap<QString, Value> fields_;
};

const Value kNull = Value::null();

} // namespace

TEST(GenericREF, MakeAndInit)
{
    // The expected id is a Value because it keeps the kind it came in, while both texts are
    // strings: a name of 12 becomes "12" and Null becomes "". Leaving out the second text copies
    // the name, but passing "" does not, so the two must stay distinguishable.
    struct Case {
        const char* what;
        GenericREF ref;
        Value id;
        QString name, text2;
    } cases[] = {
        {"second defaults to the name", GenericREFMake(5, "Acme"), Value(5), "Acme", "Acme"},
        {"explicit empty second", GenericREFMake(5, "Acme", ""), Value(5), "Acme", ""},
        {"second given", GenericREFMake(3, "Day visit", "Contractor"), Value(3), "Day visit", "Contractor"},
        {"Null id and name", GenericREFMake(kNull, kNull), kNull, "", ""},
        {"id kept as given", GenericREFMake("x", 12), Value("x"), "12", "12"},
        {"init", GenericREFInit(), kNull, "", ""},
        {"default record is the empty form", GenericREF{}, kNull, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.ref.ID, c.id) << c.what;
        EXPECT_EQ(c.ref.Name, c.name) << c.what;
        EXPECT_EQ(c.ref.Text2, c.text2) << c.what;
    }
}

TEST(AuditStamp, MakeTakesOnlyDatesAndNeverDefaultsToNow)
{
    // This day appears in no expected row, so a stamp that fell back to the current time would
    // show up as a mismatch.
    ui::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 10)));
    const Value when(vb::makeDate(2002, 11, 5, 9, 14, 31));
    // At accepts a date or text that reads as one; "soon" and the number 37565 both end as Null,
    // although a number could be taken for a day count. By is passed on as given.
    struct Case {
        const char* what;
        AuditStamp stamp;
        Value at, by;
    } cases[] = {
        {"date and login", AuditStampMake(when, "jdoe"), when, Value("jdoe")},
        {"text that reads as a date", AuditStampMake("2002-11-05 09:14:31", "System"), when, Value("System")},
        {"text that is no date", AuditStampMake("soon", "jdoe"), kNull, Value("jdoe")},
        {"by omitted", AuditStampMake(when), when, kNull},
        {"nothing given", AuditStampMake(), kNull, kNull},
        {"number is no date", AuditStampMake(Value(37565), kNull), kNull, kNull},
        {"init", AuditStampInit(), kNull, kNull},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.stamp.At, c.at) << c.what;
        EXPECT_EQ(c.stamp.By, c.by) << c.what;
    }
}

TEST(AuditStamp, ToRowWritesTheTwoColumnsOfThePrefix)
{
    // The time of day is set as well, so comparing with a plain date also proves that 14:10:05 is
    // cut off.
    ui::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 10, 5)));
    const Value today(vb::makeDate(2024, 3, 5));
    const Value when(vb::makeDate(2002, 11, 5, 9, 14, 31));

    {   // no date: today at midnight; an empty login is stored as Null
        FakeRow row{"UpdatedAt", "UpdatedBy", "CreatedAt", "CreatedBy"};
        AuditStampToRS(&row, AuditStampMake(kNull, ""), "Updated", true);
        EXPECT_EQ(row.fieldValue("UpdatedAt"), today);
        EXPECT_EQ(row.fieldValue("UpdatedBy"), kNull);
        EXPECT_EQ(row.writes, 2); // the Created columns are left alone
    }
    {   // a full stamp under a trimmed prefix
        FakeRow row{"CreatedAt", "CreatedBy"};
        // The column names are the prefix plus At and By. Untrimmed, this prefix would name
        // columns the row does not have, and they would be passed over without an error.
        AuditStampToRS(&row, AuditStampMake(when, "jdoe"), "  Created ", true);
        EXPECT_EQ(row.fieldValue("CreatedAt"), when);
        EXPECT_EQ(row.fieldValue("CreatedBy"), Value("jdoe"));
    }
    {   // the barred stamp: without a date it stays Null
        FakeRow row{"BarredAt", "BarredBy"};
        AuditStampToRS(&row, AuditStampMake(kNull, "jdoe"), "Barred", false);
        EXPECT_EQ(row.fieldValue("BarredAt"), kNull);
        EXPECT_EQ(row.fieldValue("BarredBy"), Value("jdoe"));
    }
    {   // a date held as text is written as a date
        FakeRow row{"UpdatedAt", "UpdatedBy"};
        // The fields are set directly because AuditStampMake would already have converted the
        // text; here the conversion has to happen during the write.
        AuditStamp s;
        s.At = Value("2002-11-05 09:14:31");
        s.By = Value("Automatic");
        AuditStampToRS(&row, s, "Updated", true);
        EXPECT_EQ(row.fieldValue("UpdatedAt"), when);
    }
    {   // a missing column is passed over and the other still written
        FakeRow row{"UpdatedBy"};
        EXPECT_NO_THROW(AuditStampToRS(&row, AuditStampMake(when, "jdoe"), "Updated", true));
        EXPECT_EQ(row.fieldValue("UpdatedBy"), Value("jdoe"));
    }
    {   // an empty prefix or no row writes nothing
        // With columns named just At and By, an empty prefix would fit exactly. The count of 0
        // therefore shows that the prefix is refused, not that the columns were not found.
        FakeRow row{"At", "By"};
        AuditStampToRS(&row, AuditStampMake(when, "jdoe"), "", true);
        AuditStampToRS(&row, AuditStampMake(when, "jdoe"), "   ", true);
        EXPECT_EQ(row.writes, 0);
        EXPECT_NO_THROW(AuditStampToRS(nullptr, AuditStampMake(when, "jdoe"), "Updated", true));
    }
}

TEST(AddressLines, FormatPutsThePostCodeBeforeTheCounty)
{
    AddressLines full;
    full.Addr1 = "Unit 5";
    full.Addr2 = "Mill Lane";
    full.Addr3 = "Leeds";
    full.County = "West Yorkshire";
    full.PostCode = "LS1 4AB";
    full.Country = "United Kingdom";

    // Three parts differ from the full address. The blank Addr2 and the empty County must vanish
    // together with their line breaks, while the blanks before "Unit 5" stay in the output.
    AddressLines gaps = full;
    gaps.Addr2 = "   ";
    gaps.Addr1 = "  Unit 5";
    gaps.County = "";

    // The two flags work independently of each other. The prefix goes only before lines that are
    // written, so an empty address gives "" even with "> ", and no line break follows the last
    // line.
    struct Case {
        const char* what;
        AddressLines address;
        bool county, country;
        QString prefix, expected;
    } cases[] = {
        {"everything", full, true, true, "",
         "Unit 5\r\nMill Lane\r\nLeeds\r\nLS1 4AB\r\nWest Yorkshire\r\nUnited Kingdom"},
        {"neither county nor country", full, false, false, "", "Unit 5\r\nMill Lane\r\nLeeds\r\nLS1 4AB"},
        {"country only", full, false, true, "", "Unit 5\r\nMill Lane\r\nLeeds\r\nLS1 4AB\r\nUnited Kingdom"},
        {"line prefix on every line", full, true, false, "> ",
         "> Unit 5\r\n> Mill Lane\r\n> Leeds\r\n> LS1 4AB\r\n> West Yorkshire"},
        {"blank parts skipped, leading blanks kept", gaps, true, false, "", "  Unit 5\r\nLeeds\r\nLS1 4AB"},
        {"empty address", AddressLinesInit(), true, true, "> ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressLinesFormat(c.address, c.county, c.country, c.prefix), c.expected) << c.what;
}
