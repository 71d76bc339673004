/*
 * Tests which declared properties count as observable, how they are gathered along a class
 * hierarchy, and how values compare. Base and Derived describe themselves through static class
 * information, and their setters announce changes by key. Counter records the keys it is told
 * about, so one sequence of setter calls shows both that observation was registered for the
 * gathered properties and that removal ends it.
 */
#include <ZVFoundation/Additions/NSObject+ZVAdditions.h>

#include <gtest/gtest.h>

namespace {

using namespace platform;

class Base : public Object {
public:
    static const ClassInfo& staticClassInfo()
    {
        // Built on the first call and kept for the whole run, so each caller gets the same object.
        // The property "extent" has a getter but no setter, which keeps it out of the observable
        // lists.
        static const ClassInfo info = ClassBuilder<Base, Object>("Base")
                                          .property("angle", &Base::angle, &Base::setAngle)
                                          .property("locked", &Base::locked, &Base::setLocked)
                                          .property("extent", &Base::angle)   // read-only
                                          .build();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    float angle() const { return m_angle; }
    // The assignment runs inside changeValueForKey, which lets observers hear of the change;
    // setting the member directly would bypass them.
    void setAngle(float a) { changeValueForKey(u"angle", [&] { m_angle = a; }); }
    bool locked() const { return m_locked; }
    void setLocked(bool l) { changeValueForKey(u"locked", [&] { m_locked = l; }); }

private:
    float m_angle = 0;
    bool m_locked = false;
};

// Keeps one of its own properties out, and redeclares one of its superclass's.
class Derived : public Base {
public:
    static const ClassInfo& staticClassInfo()
    {
        // "cache" shares the accessors of "name" and is writable, so only the shouldObserve filter
        // leaves it out. "locked" repeats a property of Base to test the handling of duplicates.
        static const ClassInfo info = ClassBuilder<Derived, Base>("Derived")
                                          .property("name", &Derived::name, &Derived::setName)
                                          .property("cache", &Derived::name, &Derived::setName)
                                          .property("locked", &Derived::locked, &Derived::setLocked)
                                          .shouldObserve([](QStringView p) { return p != u"cache"; })
                                          .build();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    QString name() const { return m_name; }
    void setName(const QString& n) { changeValueForKey(u"name", [&] { m_name = n; }); }

private:
    QString m_name;
};

class Counter : public Object {
public:
    void observeValueForKeyPath(QStringView keyPath, Object*, const KeyValueChange&, const void*) override { seen << keyPath.toString(); }
    QStringList seen;
};

TEST(ObjectAdditions, ObservablePropertiesFollowTheHierarchy)
{
    using namespace ZVAdditions;
    EXPECT_EQ(observableProperties(Base::staticClassInfo()), (QStringList{"angle", "locked"}));
    EXPECT_EQ(observableProperties(Derived::staticClassInfo()), (QStringList{"locked", "name"}));
    // The names of Derived come first, then those of Base that are not there yet: "locked" appears
    // once and only "angle" is added.
    EXPECT_EQ(allObservableProperties(Derived::staticClassInfo()), (QStringList{"locked", "name", "angle"}));
    EXPECT_EQ(allObservableProperties(Derived::staticClassInfo()), allObservableProperties(Derived::staticClassInfo()));
    const auto hierarchy = classHierarchy(Derived::staticClassInfo());
    // Derived, Base and Object, with the most derived class first.
    ASSERT_EQ(hierarchy.size(), 3u);
    EXPECT_EQ(hierarchy[0]->name(), QStringLiteral("Derived"));
    EXPECT_EQ(hierarchy[2]->name(), QStringLiteral("Object"));

    auto object = std::make_shared<Derived>();
    auto observer = std::make_shared<Counter>();
    addPropertyObserver(*object, observer.get(), KeyValueObservingOptionNew, nullptr);
    object->setAngle(3);
    object->setName(QStringLiteral("x"));
    object->setLocked(true);
    // "locked" is declared in both classes but reported once, so it must not be observed twice.
    EXPECT_EQ(observer->seen, (QStringList{"angle", "name", "locked"}));
    removePropertyObserver(*object, observer.get());
    object->setAngle(4);
    // Still three entries: the change to 4 came after the observer was removed.
    EXPECT_EQ(observer->seen.size(), 3);
}

TEST(ObjectAdditions, ValueEquality)
{
    using ZVAdditions::isEqualToValueOfObject;
    EXPECT_TRUE(isEqualToValueOfObject(Value(2), Value(2.0f)));
    EXPECT_TRUE(isEqualToValueOfObject(Value(Point(1, 2)), Value(Point(1, 2))));
    // The same two numbers in a different type are not equal.
    EXPECT_FALSE(isEqualToValueOfObject(Value(Point(1, 2)), Value(Size(1, 2))));
    // An empty value and an explicit null are different values.
    EXPECT_FALSE(isEqualToValueOfObject(Value(), Value::null()));
    auto a = std::make_shared<Base>();
    EXPECT_TRUE(isEqualToValueOfObject(Value(a), Value(a)));
    EXPECT_FALSE(isEqualToValueOfObject(Value(a), Value(std::make_shared<Base>())));
}

}  // namespace
