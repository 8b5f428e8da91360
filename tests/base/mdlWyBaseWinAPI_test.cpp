/*
 * Checks that CreateUUID returns upper-case hexadecimal text, with its dashes or without them, cut
 * to a given length, and that repeated calls give different texts.
 */
#include "base/mdlWyBaseWinAPI.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

TEST(CreateUUID, UpperCaseTextWithOrWithoutDashesAndCut)
{
    const QRegularExpression withDashes("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    const QRegularExpression digits("^[0-9A-F]{32}$");
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString dashed = mdlWyBaseWinAPI::CreateUUID(false, 0);
        EXPECT_TRUE(withDashes.match(dashed).hasMatch()) << dashed.toStdString();
        const QString plain = mdlWyBaseWinAPI::CreateUUID(true, 32);
        EXPECT_TRUE(digits.match(plain).hasMatch()) << plain.toStdString();
        seen.insert(dashed);
        seen.insert(plain);
    }
    // 100 passes add two texts each, so a single repeat would leave fewer than 200.
    EXPECT_EQ(seen.size(), 200);
    EXPECT_EQ(mdlWyBaseWinAPI::CreateUUID(true, 8).size(), 8);
    EXPECT_EQ(mdlWyBaseWinAPI::CreateUUID(false, 10).size(), 10);
    // A cut beyond the end leaves the text whole: 32 digits and 4 dashes make 36.
    EXPECT_EQ(mdlWyBaseWinAPI::CreateUUID(false, 200).size(), 36);
}
