/*
 * Keeps a process-wide table of element class operations by class name and answers style questions
 * from it. Registration takes the table's lock exclusively and lookups share it. A style type is
 * resolved by name, while an element's class is found by walking up its superclasses. The kind
 * tests at the end go to the platform's class registry instead.
 */
#include <ZVDodudKit/Model/Elements/ElementClass.h>

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Styles/StyleDefaults.h>

#include <map>
#include <mutex>
#include <shared_mutex>

namespace ZVDodudModel {

namespace {

struct Table {
    std::shared_mutex lock;
    std::map<QString, ElementClass> byName;   // nodes stay where they are
};

Table& table()
{
    static Table t;
    return t;
}

}  // namespace

// Needs info to be set; a missing classStyleType counts as an empty answer and gives the class
// name.
QString ElementClass::styleType() const
{
    const QString own = classStyleType ? classStyleType() : QString();
    return own.isEmpty() ? info->name() : own;
}

// The name is the key, so info must not be null, and registering a name again replaces its
// operations.
void registerElementClass(const ElementClass& cls)
{
    Table& t = table();
    std::unique_lock guard(t.lock);
    t.byName[cls.info->name()] = cls;
}

const ElementClass* elementClassNamed(const QString& name)
{
    Table& t = table();
    std::shared_lock guard(t.lock);
    // Entries are never removed, and a replaced entry keeps its node: the pointer stays valid.
    const auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : &it->second;
}

const ElementClass* elementClassOf(const platform::ClassInfo& cls)
{
    // Comparing info as well as the name rejects an entry that merely shares its name with this
    // class.
    for (const platform::ClassInfo* c = &cls; c; c = c->superclass())
        if (const ElementClass* found = elementClassNamed(c->name()); found && found->info == c)
            return found;
    return nullptr;
}

bool isKindOfClassNamed(const platform::Object& object, const QString& name)
{
    const platform::ClassInfo* cls = platform::ClassRegistry::shared().classNamed(name);
    return cls && object.isKindOfClass(*cls);
}

std::vector<std::shared_ptr<Element>> subelementsOfClassNamed(const Element& element, const QString& name)
{
    std::vector<std::shared_ptr<Element>> found;
    const platform::ClassInfo* cls = platform::ClassRegistry::shared().classNamed(name);
    if (!cls)
        return found;
    for (const auto& sub : element.elements())
        if (sub->isKindOfClass(*cls))
            found.push_back(sub);
    return found;
}

QStringList requiredStyleFragmentsOfType(const QString& styleType)
{
    if (const ElementClass* cls = elementClassNamed(styleType))
        return cls->requiredStyleFragments();
    return requiredStyleFragmentsOfClass(styleType);
}

}  // namespace ZVDodudModel
