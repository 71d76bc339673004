#include <ZVGraphicsKit/Type/CustomGroupNameCompare.h>

#include <QStringList>

#include <cstdint>
#include <limits>

using namespace ZVGraphicsKit;

namespace {

std::uint64_t groupPosition(const QString& name)
{
    static const QStringList order = {QStringLiteral("Dialogue"), QStringLiteral("Title"), QStringLiteral("FX"),
                                      QStringLiteral("Other")};
    const qsizetype i = order.indexOf(name);
    // A group outside the list has the "not found" position, after all the others.
    return i < 0 ? std::numeric_limits<std::uint64_t>::max() : std::uint64_t(i);
}

}  // namespace

namespace ZVGraphicsKit {

int customGroupNameCompare(const QString& a, const QString& b)
{
    const std::uint64_t pa = groupPosition(a), pb = groupPosition(b);
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

}  // namespace ZVGraphicsKit
