#include "platform/os/Account.h"

#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <vector>

namespace os {

namespace {

QString nameOfUid(uid_t uid)
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer;
    buffer.resize(static_cast<size_t>(size));
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) != 0 || !result || !result->pw_name)
        return QString();
    return QString::fromLocal8Bit(result->pw_name);
}

} // namespace

QString userName()
{
    // Every audit stamp asks; reading the password database each time is
    // the slow part. The effective uid is asked afresh, so a process that
    // changes it still gets the right name; only a uid's name is kept.
    struct Known {
        uid_t uid;
        QString name;
    };
    static std::mutex lock;
    static std::optional<Known> known;
    const uid_t uid = geteuid();
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (known && known->uid == uid)
            return known->name;
    }
    const QString name = nameOfUid(uid);
    if (!name.isEmpty()) {
        const std::lock_guard<std::mutex> guard(lock);
        known = Known{uid, name};
    }
    return name;
}

QString computerName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name) != 0)
        return QString();
    name[HOST_NAME_MAX] = '\0';
    return QString::fromLocal8Bit(name);
}

} // namespace os
