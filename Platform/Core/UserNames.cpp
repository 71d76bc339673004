/*
 * Reads the current user's password entry and gives the full name in it, the text before the first
 * comma, or a null string when the lookup fails.
 */
#include <Platform/Core/UserNames.h>

#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace platform {

QString fullNameFromGECOS(const char* gecos)
{
    if (!gecos)
        return QString();
    const char* comma = std::strchr(gecos, ',');
    const qsizetype length = comma ? qsizetype(comma - gecos) : qsizetype(std::strlen(gecos));
    return QString::fromUtf8(gecos, length).trimmed();
}

QString fullUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return QString();
    return fullNameFromGECOS(found->pw_gecos);
}

}  // namespace platform
