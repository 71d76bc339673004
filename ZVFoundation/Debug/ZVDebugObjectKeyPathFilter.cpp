#include <ZVFoundation/Debug/ZVDebugObjectKeyPathFilter.h>

#include <Platform/Core/KeyValueCoding.h>

ZVDebugObjectKeyPathFilter::ZVDebugObjectKeyPathFilter(QString keyPath, Selector selector, platform::Value value,
                                                       std::int32_t result)
    : m_keyPath(std::move(keyPath)), m_selector(std::move(selector)), m_value(std::move(value)), m_result(result)
{
}

bool ZVDebugObjectKeyPathFilter::debug_shouldDumpObject(const platform::Object& object) const
{
    platform::Value found;
    try {
        found = object.valueForKeyPath(m_keyPath);
    } catch (const platform::UndefinedKeyError&) {
        // The list holds objects of every class: a key path that one class lacks says
        // nothing against dumping it.
        return true;
    }
    if (found.isNil() || !m_selector)
        return true;
    const std::optional<std::int32_t> answer = m_selector(found, m_value);
    if (!answer)
        return true;
    return *answer == m_result;
}
