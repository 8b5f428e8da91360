/*
 * Checks the variant type Value: how its kinds stay apart, how arrays index and copy, how dates
 * round, and what survives a trip through QVariant or a change of kind. The tests build values,
 * push them through one operation and compare with Value's own equality, so a fault in that
 * comparison would touch nearly all of them. Each test makes its own data and none depends on
 * another having run.
 */
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "platform/vb/Value.h"
#include "tests/support/TestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace vb;

TEST(Value, EmptyNullAndMissingStayApart)
{
    EXPECT_TRUE(Value().isEmpty());
    EXPECT_TRUE(Value::null().isNull());
    EXPECT_TRUE(Value::missing().isMissing());
    EXPECT_NE(Value(), Value::null());
    EXPECT_NE(Value::null(), Value::missing());
    EXPECT_EQ(Value::fromQVariant(QVariant()).type(), VarType::Empty);
    // A QVariant that has a type but no content is Null, while one without a type, as above, is
    // Empty.
    EXPECT_EQ(Value::fromQVariant(QVariant(QMetaType::fromType<int>())).type(), VarType::Null);
}

TEST(Value, ArraysKeepBoundsAndNest)
{
    Value a = Value::array(1, 3);
    a.at(1) = Value(10);
    // Without a second argument arrayOf starts at 0, so "y" is element 1 of the inner array
    // although the outer one starts at 1.
    a.at(3) = Value::arrayOf({Value("x"), Value("y")});
    EXPECT_EQ(a.lbound(), 1);
    EXPECT_EQ(a.ubound(), 3);
    EXPECT_EQ(a.at(3).at(1), Value("y"));
    EXPECT_THROW(a.at(0), RuntimeError);

    Value b = a; // copies do not share writes
    b.at(1) = Value(11);
    EXPECT_EQ(a.at(1), Value(10));

    // The arguments are pairs of lower and upper bound, here 1 to 2 and 1 to 4. Dimensions are
    // numbered from 1, so asking for a third one throws.
    Value m = Value::array2(1, 2, 1, 4);
    m.at(2, 4) = Value("last");
    EXPECT_EQ(m.ubound(2), 4);
    EXPECT_EQ(m.at(2, 4), Value("last"));
    EXPECT_THROW(m.lbound(3), RuntimeError);
}

TEST(Value, TimeFractionRoundsToNearestSecond)
{
    const Date d{(14 * 3600 + 5 * 60 + 8.99999) / 86400.0};
    EXPECT_EQ(Hour(d), 14);
    EXPECT_EQ(Minute(d), 5);
    EXPECT_EQ(Second(d), 9);
    // Only the whole part counts backwards: -1 is 29 December 1899, and the quarter still runs
    // forward from midnight to 06:00. Plain subtraction would land on the 28th at 18:00.
    const Date negative{-1.25};
    EXPECT_EQ(toQDateTime(negative).toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("1899-12-29 06:00"));
}

TEST(Value, QVariantBridgeKeepsKindsAndWallClockDates)
{
    // A bridge that went through local time on a machine in that zone would move this hour, as the
    // clock there skips it.
    const Date moment = makeDate(2024, 3, 31, 1, 30, 0); // inside the London spring-forward gap
    const Value values[] = {
        Value(true), Value(-7), Value(2.5), Value("text"), Value(moment), Value(makeDate(1899, 12, 30, 14, 10)),
    };
    for (const Value& v : values)
        EXPECT_EQ(Value::fromQVariant(v.toQVariant()), v) << v.debugText().toStdString();
    EXPECT_TRUE(Value::fromQVariant(Value::null().toQVariant()).isNull());
    EXPECT_TRUE(Value::fromQVariant(Value().toQVariant()).isEmpty());
    // Two to the power of 40 is too big for a 32-bit whole number, so it arrives as a double,
    // which still holds it exactly.
    EXPECT_EQ(Value::fromQVariant(QVariant(qint64(1) << 40)), Value(double(qint64(1) << 40)));
    EXPECT_EQ(Value::fromQVariant(QVariant(QDate(2024, 3, 5))), Value(makeDate(2024, 3, 5)));
    // Asks for the number alone, not for the Currency kind to come back.
    EXPECT_DOUBLE_EQ(Value::fromQVariant(Value(Currency::fromScaled(12345)).toQVariant()).doubleValue(), 1.2345);
    const Value nested = Value::arrayOf({Value(1), Value::arrayOf({Value("x")}, 1)}, 1);
    EXPECT_EQ(Value::fromQVariant(nested.toQVariant()), nested);
}

TEST(Value, EveryKindSurvivesCopyMoveAndReassignmentToAnotherKind)
{
    QObject owner;
    // Run against itself below, so each kind is assigned over every other and over its own. The
    // owner is declared first and so outlives the values pointing to it.
    const Value kinds[] = {Value(),           Value::null(),       Value::missing(),          Value(true),
                           Value(qint16(7)),  Value(70000),        Value(2.5),                Value(Currency::fromScaled(12345)),
                           Value(makeDate(2024, 3, 5, 14, 10, 7)), Value("text that is long enough to live on the heap"),
                           Value(&owner),     Value::nothing(),    Value::arrayOf({Value(1), Value("x")}, 1)};
    for (const Value& a : kinds) {
        for (const Value& b : kinds) {
            Value x = a;
            EXPECT_EQ(x, a) << a.debugText().toStdString();
            x = b; // one kind over another
            EXPECT_EQ(x, b) << a.debugText().toStdString() << " := " << b.debugText().toStdString();
            Value moved = std::move(x);
            EXPECT_EQ(moved, b);
            EXPECT_TRUE(x.isEmpty()) << "a value moved from is Empty"; // NOLINT(bugprone-use-after-move)
            // A moved-from value must still accept a new one.
            x = moved;
            moved = std::move(x);
            EXPECT_EQ(moved, b);
        }
    }
    // The raw accessors of another kind give nothing, never another kind's bits.
    const Value text("abc");
    EXPECT_EQ(text.longValue(), 0);
    EXPECT_EQ(text.doubleValue(), 0.0);
    EXPECT_EQ(text.objectValue(), nullptr);
    EXPECT_TRUE(Value(5).stringValue().isEmpty());
    EXPECT_EQ(Value(2.5).longValue(), 0);
    EXPECT_EQ(Value(5).doubleValue(), 0.0);

    // A value assigned an element of its own array keeps that element.
    Value nest = Value::arrayOf({Value("inner"), Value(2)});
    // The source lives inside the array being replaced, so it has to be secured before the old
    // content is released.
    nest = nest.at(0);
    EXPECT_EQ(nest, Value("inner"));
    Value self = Value("same");
    self = self;
    EXPECT_EQ(self, Value("same"));
    // An object that goes away reads as Nothing.
    Value held;
    {
        QObject gone;
        held = Value(&gone);
    }
    // The object died with the block above; a plain stored pointer would now dangle.
    EXPECT_EQ(held.objectValue(), nullptr);
    EXPECT_LE(sizeof(Value), sizeof(QVariant));
}
