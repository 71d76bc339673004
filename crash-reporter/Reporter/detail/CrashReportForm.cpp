/*
 * Builds the upload in memory: the content type announces the boundary that the body then puts
 * around its four parts, so a request must carry the results of both functions for the server to
 * split the form.
 */
#include <crash-reporter/Reporter/detail/CrashReportForm.h>

namespace tumblewire {

QByteArray crashReportContentType()
{
    return QByteArray("multipart/form-data; boundary=") + crashReportBoundary;
}

QByteArray crashReportBody(const QString& logText, const QString& description, const QString& contactName,
                           const QString& emailAddress)
{
    const QByteArray delimiter = QByteArray("\r\n--") + crashReportBoundary + "\r\n";
    QByteArray body;
    body += delimiter;
    body += "Content-Disposition: form-data; name=\"logfile\"; filename=\"CreatedByTumblewire\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += logText.toUtf8();
    body += delimiter;
    body += "Content-Disposition: form-data; name=\"description\"\r\n\r\n";
    body += description.toUtf8();
    body += delimiter;
    body += "Content-Disposition: form-data; name=\"contactname\"\r\n\r\n";
    body += contactName.toUtf8();
    body += delimiter;
    body += "Content-Disposition: form-data; name=\"emailaddress\"\r\n\r\n";
    body += emailAddress.toUtf8();
    // The two hyphens after the boundary end the form; the delimiters between parts have a line
    // break there instead.
    body += QByteArray("\r\n--") + crashReportBoundary + "--\r\n";
    return body;
}

}  // namespace tumblewire
