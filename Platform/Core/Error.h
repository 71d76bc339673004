#pragma once

// An error value: a domain, a code and a dictionary of user information. Operations
// that can fail return false or null and fill an optional Error* out-parameter.

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace platform {

inline const QString NSPOSIXErrorDomain = QStringLiteral("NSPOSIXErrorDomain");
inline const QString NSFilePathErrorKey = QStringLiteral("NSFilePath");
inline const QString NSUnderlyingErrorKey = QStringLiteral("NSUnderlyingError");
inline const QString NSLocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");
inline const QString NSLocalizedFailureReasonErrorKey = QStringLiteral("NSLocalizedFailureReason");

class Error {
public:
    Error() = default;
    Error(QString domain, qint64 code, QVariantMap userInfo = {});

    const QString& domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    const QVariantMap& userInfo() const { return m_userInfo; }

    QString filePath() const { return m_userInfo.value(NSFilePathErrorKey).toString(); }
    QString localizedFailureReason() const { return m_userInfo.value(NSLocalizedFailureReasonErrorKey).toString(); }
    // The description the user sees: the stored one, else a generic text with the
    // domain and code.
    QString localizedDescription() const;
    std::optional<Error> underlyingError() const;

    friend bool operator==(const Error& a, const Error& b)
    {
        return a.m_domain == b.m_domain && a.m_code == b.m_code;
    }

private:
    QString m_domain;
    qint64 m_code = 0;
    QVariantMap m_userInfo;
};

// Fills an optional out-parameter.
inline void setError(Error* out, Error error)
{
    if (out)
        *out = std::move(error);
}

}  // namespace platform

Q_DECLARE_METATYPE(platform::Error)
