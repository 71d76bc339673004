#include "ClassInfo.h"

#include "Object.h"

namespace platform {

ClassInfo::ClassInfo(QString name, const ClassInfo* superclass, Factory factory)
    : m_name(std::move(name)), m_superclass(superclass), m_factory(factory)
{
}

bool ClassInfo::isSubclassOf(const ClassInfo& other) const
{
    for (const ClassInfo* c = this; c; c = c->m_superclass) {
        if (c == &other)
            return true;
    }
    return false;
}

std::shared_ptr<Object> ClassInfo::createInstance() const
{
    return m_factory ? m_factory() : nullptr;
}

}  // namespace platform
