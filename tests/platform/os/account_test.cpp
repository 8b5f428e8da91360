/*
 * Checks that the user name follows the password entry of the effective uid even when USER says
 * otherwise, and that the computer name equals gethostname.
 */
#include "platform/os/Account.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

TEST(Account, UserNameComesFromThePasswordDatabaseNotTheEnvironment)
{
    const QByteArray saved = qgetenv("USER");
    qputenv("USER", "somebody-else");
    const QString name = os::userName();
    qputenv("USER", saved);
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(name, QString::fromLocal8Bit(pw->pw_name));
}

TEST(Account, ComputerNameIsTheHostName)
{
    char host[256] = {};
    // One byte less, so the zeroed last byte ends the string.
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(os::computerName(), QString::fromLocal8Bit(host));
}
