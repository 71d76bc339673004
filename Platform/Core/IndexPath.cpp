/*
 * Compares, hashes and prints an index path by its list of positions, so two paths holding equal
 * positions in equal order are equal values with equal hashes.
 */
#include <Platform/Core/IndexPath.h>

#include <Platform/Core/NumberText.h>

#include <QStringList>

namespace platform {

QString IndexPath::typeName() const
{
    return QStringLiteral("NSIndexPath");
}

bool IndexPath::isEqual(const CustomValue& other) const
{
    // The cast is unchecked: the caller must pass another IndexPath.
    return m_indexes == static_cast<const IndexPath&>(other).m_indexes;
}

std::size_t IndexPath::hash() const
{
    return qHashRange(m_indexes.begin(), m_indexes.end());
}

QString IndexPath::description() const
{
    QStringList parts;
    for (std::uint64_t i : m_indexes)
        parts << QString::fromLatin1(numbertext::formatUInt(i));
    return QStringLiteral("<NSIndexPath> {length = %1, path = %2}").arg(m_indexes.size()).arg(parts.join(QStringLiteral(" - ")));
}

}  // namespace platform
