/*
 * Resets a recording and compares two of them. The comparison covers what a write produced, not
 * the state it began from, so recordings made from different starting points can still match.
 */
#include <ZVFoundation/XML/ZVXMLRecordedValue.h>

#include <algorithm>

// The key stays, so the object can be filled again for it.
void ZVXMLRecordedValue::clear()
{
    m_complete = false;
    m_text.clear();
    m_writtenBefore.clear();
    m_lastOidBefore = 0;
    m_profilesBefore.clear();
    m_registryGeneration = 0;
    m_keyPrefix.clear();
    m_openDepth = 0;
    m_writtenInside.clear();
    m_lastOidAfter = 0;
    m_profilesAdded.clear();
    m_deepest = 0;
}

bool ZVXMLRecordedValue::leavesTheSameAs(const ZVXMLRecordedValue& other) const
{
    const auto sameObjects = [](const std::vector<WrittenObject>& a, const std::vector<WrittenObject>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const WrittenObject& x, const WrittenObject& y) {
            // The weak references are not compared; address and identity decide.
            return x.address == y.address && x.oid == y.oid;
        });
    };
    return m_complete && other.m_complete && m_key == other.m_key && m_text == other.m_text
        && m_lastOidAfter == other.m_lastOidAfter && m_deepest == other.m_deepest && m_profilesAdded == other.m_profilesAdded
        && sameObjects(m_writtenInside, other.m_writtenInside);
}
