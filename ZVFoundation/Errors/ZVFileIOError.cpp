#include <ZVFoundation/Errors/ZVFileIOError.h>

#include <Platform/Core/Bundle.h>

#include <QFileInfo>

#include <cerrno>
#include <cstring>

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
    if (!message.isNull())
        reason = QStringLiteral("\n%1\n\n%2").arg(reason, message);

    const QString fileName = path.isNull() ? QStringLiteral("(null)") : QFileInfo(path).fileName();
    userInfo.insert(platform::NSLocalizedFailureReasonErrorKey, QStringLiteral("\n%1 (%2)").arg(reason, fileName));
    return ZVFileIOError(ZVFileIOErrorDomain, code, userInfo);
}
