/*
 * Keeps string lists free of duplicates, either on append or for a whole list at once.
 */
#include <ZVFoundation/Additions/NSArray+ZVAdditions.h>

#include <QSet>

namespace ZVAdditions {

void addStringIfAbsent(QStringList& array, const QString& string)
{
    if (!array.contains(string))
        array.append(string);
}

void addStringIfAbsent(platform::ValueList& array, const QString& string)
{
    const platform::Value value(string);
    if (!array.contains(value))
        array.append(value);
}

QStringList arrayContainingUniqueStrings(const QStringList& array)
{
    // The set has no defined order, so b, a, b may come back as a, b or b, a.
    const QSet<QString> unique(array.begin(), array.end());
    return QStringList(unique.begin(), unique.end());
}

}  // namespace ZVAdditions
