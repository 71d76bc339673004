/*
 * Gives a tab stop its value behaviour: wrapping a copy in a Value, equality, hash and a short
 * text form. Equality and hash both rest on type and location.
 */
#include <Platform/Text/TextTab.h>

#include <Platform/Core/NumberText.h>

#include <QHashFunctions>

namespace platform {

Value TextTab::toValue() const
{
    return Value(std::make_shared<TextTab>(*this));
}

bool TextTab::isEqual(const CustomValue& other) const
{
    // The cast is unchecked: other must already be known to be a TextTab.
    return *this == static_cast<const TextTab&>(other);
}

std::size_t TextTab::hash() const
{
    return qHashMulti(0, std::uint32_t(m_type), m_location);
}

QString TextTab::description() const
{
    static const char* const names[] = {"L", "R", "C", "D"};
    // A type past the end of the table prints as "?" instead of reading beyond it.
    return QString::fromLatin1(m_type <= NSDecimalTabStopType ? names[m_type] : "?") + numbertext::generalString(m_location);
}

}  // namespace platform
