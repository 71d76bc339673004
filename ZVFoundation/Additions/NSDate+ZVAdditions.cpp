#include <ZVFoundation/Additions/NSDate+ZVAdditions.h>

#include <QLocale>
#include <QRegularExpression>

namespace ZVAdditions {

namespace {

// Qt's locales know a short and a long form; the medium form is the long one with the
// month abbreviated and without the weekday, as the platform's medium style reads.
QString dateFormat(const QLocale& locale, DateFormatterStyle style)
{
    switch (style) {
    case DateFormatterNoStyle: return QString();
    case DateFormatterShortStyle: return locale.dateFormat(QLocale::ShortFormat);
    case DateFormatterFullStyle: return locale.dateFormat(QLocale::LongFormat);
    case DateFormatterMediumStyle:
    case DateFormatterLongStyle: {
        QString format = locale.dateFormat(QLocale::LongFormat);
        format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
        if (style == DateFormatterMediumStyle)
            format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
        return format.trimmed();
    }
    }
    return QString();
}

QString timeFormat(const QLocale& locale, DateFormatterStyle style)
{
    switch (style) {
    case DateFormatterNoStyle: return QString();
    case DateFormatterShortStyle: return locale.timeFormat(QLocale::ShortFormat);
    case DateFormatterMediumStyle: {
        // The long form without the time zone.
        QString format = locale.timeFormat(QLocale::LongFormat);
        format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
        return format.trimmed();
    }
    default: return locale.timeFormat(QLocale::LongFormat);
    }
}

}  // namespace

QString descriptionWithDateStyle(const QDateTime& date, DateFormatterStyle dateStyle, DateFormatterStyle timeStyle)
{
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    const QString datePart = dateFormat(locale, dateStyle);
    const QString timePart = timeFormat(locale, timeStyle);
    QStringList parts;
    if (!datePart.isEmpty())
        parts << locale.toString(local.date(), datePart);
    if (!timePart.isEmpty())
        parts << locale.toString(local.time(), timePart);
    return parts.join(u' ');
}

}  // namespace ZVAdditions
