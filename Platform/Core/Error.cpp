/*
 * Builds error values and reads the description and the underlying error back out of the user
 * information.
 */
#include <Platform/Core/Error.h>

namespace platform {

Error::Error(QString domain, qint64 code, QVariantMap userInfo)
    : m_domain(std::move(domain)), m_code(code), m_userInfo(std::move(userInfo))
{
}

QString Error::localizedDescription() const
{
    const QString stored = m_userInfo.value(NSLocalizedDescriptionKey).toString();
    if (!stored.isEmpty())
        return stored;
    return QStringLiteral("The operation couldn\u2019t be completed. (%1 error %2.)").arg(m_domain).arg(m_code);
}

std::optional<Error> Error::underlyingError() const
{
    const QVariant v = m_userInfo.value(NSUnderlyingErrorKey);
    // A missing key yields an invalid variant, which cannot convert, so absence gives nullopt.
    if (!v.canConvert<Error>())
        return std::nullopt;
    return v.value<Error>();
}

}  // namespace platform
