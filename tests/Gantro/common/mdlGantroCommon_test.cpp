/*
 * Checks which operator the program reports, what an audit stamp holds and how the system's date
 * pattern is spelt. The expected operator is looked up here from the effective user, and the stamp
 * is then compared with the operator the program reports. Clock, locale and environment are
 * replaced through scoped objects, while the effective user is switched and switched back by hand,
 * which needs root.
 */
#include "Gantro/common/mdlGantroCommon.h"
#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "tests/support/TestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using namespace mdlGantroCommon;
using vb::Value;

namespace {

// Empty when the user has no account entry, which the test refuses to go on with.
QString accountOfEffectiveUser()
{
    const passwd* pw = getpwuid(geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}


} // namespace

TEST(CurrentOperatorId, IsTheEffectiveUsersAccountNotTheEnvironment)
{
    const QString account = accountOfEffectiveUser();
    ASSERT_FALSE(account.isEmpty());
    EXPECT_EQ(CurrentOperatorId(), Value(account));
    EXPECT_EQ(CurrentOperatorId(true), Value(account));

    // Both variables now name somebody else, so an answer taken from either of them would differ
    // from the account.
    ScopedEnvVar user("USER", QByteArray("intruder"));
    ScopedEnvVar logname("LOGNAME", QByteArray("intruder"));
    EXPECT_EQ(CurrentOperatorId(), Value(account));
}

TEST(CurrentOperatorId, IsReadAgainAtEveryCall)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing the effective user needs root";
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no account 'nobody'";
    // Copied at once, because getpwnam returns storage that a later account look-up may overwrite.
    const uid_t nobodyUid = nobody->pw_uid;

    EXPECT_EQ(CurrentOperatorId(), Value("root"));
    ASSERT_EQ(seteuid(nobodyUid), 0);
    const Value asNobody = CurrentOperatorId();
    // Switched back before the result is checked, so that a failed expectation does not leave the
    // rest of the run as 'nobody'. Only the effective user was changed, which is why root can be
    // taken up again.
    ASSERT_EQ(seteuid(0), 0);
    EXPECT_EQ(asNobody, Value("nobody"));
    EXPECT_EQ(CurrentOperatorId(), Value("root"));
}

TEST(AuditStampNow, StampsTheClockAndTheOperator)
{
    ui::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 10, 5)));
    const auto stamp = AuditStampNow();
    EXPECT_EQ(stamp.At, Value(vb::makeDate(2024, 3, 5, 14, 10, 5)));
    EXPECT_EQ(stamp.By, CurrentOperatorId());
    EXPECT_TRUE(stamp.By.isString());

    // Sixty seconds on, 14:10:05 becomes 14:11:05: the clock is read at each call.
    clock.advance(60);
    EXPECT_EQ(AuditStampNow().At, Value(vb::makeDate(2024, 3, 5, 14, 11, 5)));
}

TEST(SystemDateFormat, IsTheSystemLocalesPatternAsAFormatPattern)
{
    struct Case {
        QLocale locale;
        QString shortPattern;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "dd/mm/yyyy"},
        {QLocale(QLocale::German, QLocale::Germany), "dd.mm.yy"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "m/d/yy"},
    };
    for (const auto& c : cases) {
        vb::ScopedRegionalLocale region(c.locale);
        EXPECT_EQ(SystemDateFormat(true), c.shortPattern) << c.locale.name().toStdString();
        const QString longPattern = SystemDateFormat(false);
        // The long pattern is checked only for what holds in all three locales: it differs from
        // the short one, has a four-digit year and no capital M.
        EXPECT_NE(longPattern, c.shortPattern);
        EXPECT_TRUE(longPattern.contains("yyyy")) << longPattern.toStdString();
        // A Format pattern: minutes would be "nn", months are "m".
        EXPECT_FALSE(longPattern.contains('M')) << longPattern.toStdString();
    }
    // Day 5 and month 11 differ, so a swapped order would show in the result.
    vb::ScopedRegionalLocale uk(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(vb::Format(Value(vb::makeDate(2002, 11, 5)), SystemDateFormat(true)), "05/11/2002");
}
