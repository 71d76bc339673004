#pragma once

// The multipart form the crash-report endpoint takes.

#include <QByteArray>
#include <QString>

namespace tumblewire {

inline constexpr char crashReportBoundary[] = "----------0xKhTmLbOuNdArY";

// The "Content-Type" header value of the upload.
QByteArray crashReportContentType();

// The body: the parts "logfile", "description", "contactname" and "emailaddress" in this
// order, all text in UTF-8. The server parses it strictly, so the layout (a line break
// before the first delimiter included) never changes.
QByteArray crashReportBody(const QString& logText, const QString& description, const QString& contactName,
                           const QString& emailAddress);

}  // namespace tumblewire
