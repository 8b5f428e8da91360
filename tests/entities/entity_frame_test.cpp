// The reference routines of the entity frame, which every entity procedure
// uses to test its keys and build its key terms.

#include "entities/EntityFrame.h"

#include "platform/ui/Prompt.h"

#include <gtest/gtest.h>

using namespace mdlGantroEntities;

namespace {

// The id is read as a whole number and counts as set from 1 upwards, so the text "5" passes while
// 0, -2, Null, "abc" and 1e12 do not. With needBoth a filled name is a second condition; with
// nameSuffices a filled name stands in for an id that is not set.
TEST(GenericREFIsSet, AnIdCountsFromOneAndANameOnlyWhenAskedFor)
{
    // Stands for an argument that was left out, which is a different value from Null.
    const vb::Value missing = vb::Value::missing();
    struct Case {
        const char* what;
        vb::Value id;
        vb::Value name;
        bool needBoth;
        bool nameSuffices;
        bool expected;
    };
    const Case cases[] = {
        {"5 as text", vb::Value(QStringLiteral("5")), missing, false, false, true},
        {"1", vb::Value(1), missing, false, false, true},
        {"0", vb::Value(0), missing, false, false, false},
        {"negative", vb::Value(-2), missing, false, false, false},
        {"Null", vb::Value::null(), missing, false, false, false},
        {"text that is no number", vb::Value(QStringLiteral("abc")), missing, false, false, false},
        {"beyond a Long", vb::Value(1e12), missing, false, false, false},
        {"Null id, a name", vb::Value::null(), vb::Value(QStringLiteral("Acme")), false, false, false},
        {"Null id, a name that suffices", vb::Value::null(), vb::Value(QStringLiteral("Acme")), false, true, true},
        {"3, blank name, both needed", vb::Value(3), vb::Value(QString()), true, false, false},
        {"3, Null name, both needed", vb::Value(3), vb::Value::null(), true, false, false},
        {"3 and a name, both needed", vb::Value(3), vb::Value(QStringLiteral("x")), true, false, true},
        {"no id, no name, name suffices", vb::Value(0), vb::Value(QString()), false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GenericREFIsSet(c.id, c.name, c.needBoth, c.nameSuffices), c.expected) << c.what;
}

// A key that is not set turns into 0 and not into an empty term, so the WHERE clause built around
// it stays valid SQL. Keys count from 1, so comparing with 0 finds nothing.
TEST(GenericREFWhereTerm, AKeyNotSetStillGivesATermThatMatchesNoRow)
{
    struct Case {
        vb::Value id;
        const char* field;
        const char* expected;
    };
    // An empty field name gives the bare number, "12". Text must be a number as a whole: "7" gives
    // 7, but "7 OR 1=1" gives 0 and not its leading 7. A fraction becomes a whole number, 2.5
    // giving 2.
    const Case cases[] = {
        {vb::Value::null(), "VisitID", "VisitID=0"},
        {vb::Value(12), "", "12"},
        {vb::Value(12), "BadgeID", "BadgeID=12"},
        {vb::Value(-5), "BadgeID", "BadgeID=0"},
        {vb::Value(QStringLiteral("7")), "BadgeID", "BadgeID=7"},
        {vb::Value(QStringLiteral("7 OR 1=1")), "BadgeID", "BadgeID=0"},
        {vb::Value(2.5), "BadgeID", "BadgeID=2"},
        {vb::Value(1e12), "BadgeID", "BadgeID=0"},
        {vb::Value::missing(), "", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GenericREFWhereTerm(c.id, QLatin1String(c.field)), QLatin1String(c.expected)) << c.expected;
    // The optional third argument is a table alias, set before the field with a dot.
    EXPECT_EQ(GenericREFWhereTerm(vb::Value(4), QStringLiteral("VisitID"), vb::Value(QStringLiteral("V"))),
              QStringLiteral("V.VisitID=4"));
}

TEST(GenericREFSetFromRS, NoRecordsetGivesZeroWithoutABox)
{
    // The recorder has to exist before the call, so that a box raised by it would be counted.
    ui::PromptRecorder prompts;
    EXPECT_EQ(GenericREFSetFromRS(nullptr, QStringLiteral("BadgeID")), 0);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST(EntityStatements, ClausesStandOnTheirOwnLines)
{
    // The four audit columns are added behind the caller's list, and the condition is put in
    // brackets.
    EXPECT_EQ(EntityGetSQL(QStringLiteral("CompanyID, CompanyName"), QStringLiteral("vwCompanyEntity"),
                           QStringLiteral("CompanyID=5")),
              QStringLiteral("SELECT CompanyID, CompanyName, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy\r\n"
                             "FROM vwCompanyEntity\r\nWHERE (CompanyID=5);"));
    // Here the column list is a star, so no audit columns are added.
    EXPECT_EQ(EntitySetSQL(QStringLiteral("Badges"), QStringLiteral("BadgeID=0")),
              QStringLiteral("SELECT *\r\nFROM Badges\r\nWHERE (BadgeID=0);"));
}

} // namespace
