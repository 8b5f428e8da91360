#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "platform/vb/Value.h"
#include "tests/support/TestSupport.h"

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
    EXPECT_EQ(Value::fromQVariant(QVariant(QMetaType::fromType<int>())).type(), VarType::Null);
}

TEST(Value, ArraysKeepBoundsAndNest)
{
    Value a = Value::array(1, 3);
    a.at(1) = Value(10);
    a.at(3) = Value::arrayOf({Value("x"), Value("y")});
    EXPECT_EQ(a.lbound(), 1);
    EXPECT_EQ(a.ubound(), 3);
    EXPECT_EQ(a.at(3).at(1), Value("y"));
    EXPECT_THROW(a.at(0), RuntimeError);

    Value b = a; // copies do not share writes
    b.at(1) = Value(11);
    EXPECT_EQ(a.at(1), Value(10));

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
    const Date negative{-1.25};
    EXPECT_EQ(toQDateTime(negative).toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("1899-12-29 06:00"));
}
