/*
 * Walks a class and its superclasses to collect the names of writable, observable properties, and
 * registers or removes an observer for each of them. Adding and removing use the same cached list,
 * so they cover the same names for an object's class.
 */
#include <ZVFoundation/Additions/NSObject+ZVAdditions.h>

#include <map>
#include <mutex>

namespace ZVAdditions {

QStringList observableProperties(const platform::ClassInfo& cls)
{
    QStringList names;
    for (const platform::Property& p : cls.properties()) {
        if (p.declaredHere && !p.isReadOnly() && cls.shouldObserve(p.name))
            names << p.name;
    }
    return names;
}

std::vector<const platform::ClassInfo*> classHierarchy(const platform::ClassInfo& cls)
{
    std::vector<const platform::ClassInfo*> hierarchy;
    for (const platform::ClassInfo* c = &cls; c; c = c->superclass())
        hierarchy.push_back(c);
    return hierarchy;
}

QStringList allObservableProperties(const platform::ClassInfo& cls)
{
    static std::mutex lock;
    static std::map<const platform::ClassInfo*, QStringList> cache;
    // Held while the list is built, so shouldObserve must not lead back into this function: the
    // mutex is not recursive.
    std::lock_guard guard(lock);
    auto it = cache.find(&cls);
    if (it != cache.end())
        return it->second;
    QStringList all;
    for (const platform::ClassInfo* c : classHierarchy(cls)) {
        for (const QString& name : observableProperties(*c)) {
            // A property redeclared in a subclass is listed once, at the subclass's place;
            // otherwise it would be observed twice.
            if (!all.contains(name))
                all << name;
        }
    }
    cache.emplace(&cls, all);
    return all;
}

void addPropertyObserver(platform::Object& object, platform::Object* observer, platform::KeyValueObservingOptions options,
                         const void* context)
{
    for (const QString& name : allObservableProperties(object.classInfo()))
        object.addObserver(observer, name, options, context);
}

void removePropertyObserver(platform::Object& object, const platform::Object* observer)
{
    for (const QString& name : allObservableProperties(object.classInfo()))
        object.removeObserver(observer, name);
}

}  // namespace ZVAdditions
