#include "platform/os/Account.h"

#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace os {

QString userName()
{
    const uid_t uid = geteuid();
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

QString computerName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name) != 0)
        return QString();
    name[HOST_NAME_MAX] = '\0';
    return QString::fromLocal8Bit(name);
}

} // namespace os
