/*
 * Turns the fields of a bug report into the bytes of a multipart form and gathers the facts about
 * this computer that may go with it. The content type and the body take their boundary from the
 * same constant, and a receiver can split the body only while the two agree.
 */
#include <ZVAppKit/Network/BugReportForm.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <QSysInfo>

#include <unistd.h>

namespace ZVAppKit {

namespace {

// The leading CR LF belongs to the delimiter, not to the value before it, so a part's value needs
// no line end of its own. The two hyphens are added here; the content type names the boundary
// without them.
QByteArray delimiter()
{
    return "\r\n--" + kBugReportBoundary.toUtf8() + "\r\n";
}

// For example, name "email" and value "a" give the delimiter, the Content-Disposition line, an
// empty line and then a. The empty line is what separates a part's header from its value.
QByteArray part(const char* name, const QString& value)
{
    return delimiter() + "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value.toUtf8();
}

}  // namespace

QByteArray bugReportContentType()
{
    return "multipart/form-data; boundary=" + kBugReportBoundary.toUtf8();
}

QByteArray bugReportBody(const BugReportFields& f)
{
    QString message = f.description + QStringLiteral("\r\n\r\n");
    message += QStringLiteral("App Name: %1\r\n").arg(f.appName);
    // Both values go into one arg call, so a "%2" inside the short version is not taken for a
    // placeholder.
    message += QStringLiteral("App Version: %1 (%2)\r\n\r\n").arg(f.shortVersion, f.version);
    if (f.systemInfo) {
        message += QStringLiteral("\r\nSystem Info:\r\n");
        message += QStringLiteral("Computer Model: %1\r\n").arg(f.systemInfo->computerModel);
        message += QStringLiteral("Operating System: %1\r\n").arg(f.systemInfo->operatingSystem);
        message += QStringLiteral("RAM: %1 Mb\r\n").arg(f.systemInfo->ramMegabytes);
        message += QStringLiteral("Processor Count: %1\r\n").arg(f.systemInfo->processorCount);
    }
    message += QStringLiteral("\r\nConsole Log:\r\n") + f.consoleLog;

    QByteArray body = part("message", message);
    body += part("name", f.contactName);
    body += part("email", f.emailAddress);
    body += part("application", f.appName);
    body += part("appversion", f.version);
    body += part("osversion", f.osVersion);
    body += part("platform", f.platform);
    // The closing delimiter has two more hyphens directly after the boundary, which is why
    // delimiter() cannot be used for it.
    body += "\r\n--" + kBugReportBoundary.toUtf8() + "--\r\n";
    return body;
}

QString operatingSystemVersionString()
{
    return QStringLiteral("%1 (%2 %3)").arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

BugReportSystemInfo currentSystemInfo()
{
    BugReportSystemInfo info;
    info.computerModel = ZVQueryModelID();
    info.operatingSystem = operatingSystemVersionString();
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for a value it cannot tell, and the memory then stays 0. The factors are
    // widened before multiplying, because the product may not fit a 32-bit long. With 4194304
    // pages of 4096 bytes, the shift by 20 gives 16384.
    if (pages > 0 && pageSize > 0)
        info.ramMegabytes = (std::int64_t(pages) * std::int64_t(pageSize)) >> 20;
    const long processors = sysconf(_SC_NPROCESSORS_CONF);
    info.processorCount = processors > 0 ? int(processors) : 1;
    return info;
}

}  // namespace ZVAppKit
