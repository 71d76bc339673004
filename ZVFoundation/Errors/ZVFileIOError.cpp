/*
 * Builds the error for a failed file operation from the caller's code, path and message and from
 * errno. A non-zero errno becomes an underlying POSIX error that supplies the reason; with zero
 * the reason is the localized word for error and the code. The message and the file name are then
 * added to that text.
 */
#include <ZVFoundation/Errors/ZVFileIOError.h>

#include <Platform/Core/Bundle.h>

#include <cerrno>
#include <cstring>

namespace {

// The last component as the platform's paths have it: trailing slashes do not count
// ("/x/y/" gives "y"), the root is "/" and an empty path gives an empty name.
QString lastPathComponent(const QString& path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == u'/')
        --end;
    if (end == 1 && path.at(0) == u'/')
        return QStringLiteral("/");
    // For "/x/y/" end is 4, the search back from index 3 finds the slash at 2, and one character
    // from index 3 gives "y". Without a slash lastIndexOf gives -1, so the name starts at 0.
    const qsizetype start = path.lastIndexOf(u'/', end - 1) + 1;
    return path.mid(start, end - start);
}

}  // namespace

ZVFileIOError ZVFileIOError::fileIOError(qint32 code, const QString& path, const QString& message)
{
    // Read errno before anything here can change it.
    const int systemError = errno;

    QVariantMap userInfo;
    if (!path.isNull())
        userInfo.insert(platform::NSFilePathErrorKey, path);

    QString reason;
    if (systemError != 0) {
        const platform::Error underlying(platform::NSPOSIXErrorDomain, systemError, userInfo);
        reason = underlying.localizedFailureReason();
        if (reason.isEmpty())
            reason = QString::fromLocal8Bit(std::strerror(systemError));
        userInfo.insert(platform::NSUnderlyingErrorKey, QVariant::fromValue(underlying));
    } else {
        reason = QStringLiteral("%1 : %2").arg(platform::Bundle::mainBundle().localizedString(QStringLiteral("Error"))).arg(code);
    }
    // Both texts go into one arg call, so a "%2" inside the reason is not taken for a placeholder.
    if (!message.isNull())
        reason = QStringLiteral("\n%1\n\n%2").arg(reason, message);

    const QString fileName = path.isNull() ? QStringLiteral("(null)") : lastPathComponent(path);
    userInfo.insert(platform::NSLocalizedFailureReasonErrorKey, QStringLiteral("\n%1 (%2)").arg(reason, fileName));
    return ZVFileIOError(ZVFileIOErrorDomain, code, userInfo);
}

ZVFileIOError ZVFileIOError::withLocalizedDescription(const QString& description) const
{
    QVariantMap info = userInfo();
    info.insert(platform::NSLocalizedDescriptionKey, description);
    return ZVFileIOError(domain(), qint32(code()), info);
}
