#pragma once

// The body of a bug report: multipart form data with the fixed boundary, the message
// part first (the description, the application's name and version, the system
// information when the user allows it, the log excerpt), then one part per field.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace ZVAppKit {

inline const QString kBugReportBoundary = QStringLiteral("----------0xKhTmLbOuNdArY");

struct BugReportSystemInfo {
    QString computerModel;
    QString operatingSystem;
    std::int64_t ramMegabytes = 0;
    int processorCount = 0;
};

struct BugReportFields {
    QString description;
    QString appName;        // the executable's name
    QString shortVersion;
    QString version;
    std::optional<BugReportSystemInfo> systemInfo;
    QString consoleLog;
    QString contactName;
    QString emailAddress;
    QString osVersion;
    QString platform;
};

// "multipart/form-data; boundary=----------0xKhTmLbOuNdArY"
QByteArray bugReportContentType();
// The body, UTF-8 throughout, lines ended by CR LF.
QByteArray bugReportBody(const BugReportFields& fields);

// This computer's information as the report gives it: the hardware model, the system's
// name and version, the physical memory in whole mebibytes, the processor count.
BugReportSystemInfo currentSystemInfo();
// The operating system's name and version ("Debian GNU/Linux 12 (bookworm) (linux 6.1.0)").
QString operatingSystemVersionString();

}  // namespace ZVAppKit
