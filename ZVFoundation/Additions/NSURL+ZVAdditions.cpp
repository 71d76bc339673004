/*
 * Both URL lookups hand the still percent-encoded query or fragment to one shared parser, which
 * splits first and decodes afterwards, so an escaped "&" or "=" stays inside its value.
 */
#include <ZVFoundation/Additions/NSURL+ZVAdditions.h>

#include <QStringList>

namespace ZVAdditions {

bool isUbiquitous(const QUrl&)
{
    return false;
}

QString valueForVariableInString(const QString& name, const QString& text)
{
    for (const QString& part : text.split(u'&')) {
        // The name is compared undecoded, and a part without "=" cannot match: in "a&a=1" the name
        // "a" gives "1".
        const QStringList pieces = part.split(u'=');
        // A value holding "=" is cut at it, as the platform's code does.
        if (pieces.size() >= 2 && pieces[0] == name) {
            const QString value = QUrl::fromPercentEncoding(pieces[1].toUtf8());
            return value.isNull() ? QStringLiteral("") : value;   // found, but empty
        }
    }
    return QString();
}

QString valueForQueryVariable(const QUrl& url, const QString& name)
{
    return valueForVariableInString(name, url.query(QUrl::FullyEncoded));
}

QString valueForFragmentVariable(const QUrl& url, const QString& name)
{
    return valueForVariableInString(name, url.fragment(QUrl::FullyEncoded));
}

}  // namespace ZVAdditions
