/*
 * Exercises the object base class through three small classes: one that copies itself, a subclass
 * that inherits that copy, and an abstract one. Destructors and death callbacks append to one
 * shared event list, so the order in which an object dies and its watchers run can be compared as
 * a list of strings. The remaining tests check copying, the class hierarchy, creation by name
 * through the shared registry, and equality by identity.
 */
#include <Platform/Core/ClassRegistry.h>
#include <Platform/Core/Coder.h>
#include <Platform/Core/Object.h>

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using platform::ClassBuilder;
using platform::ClassInfo;
using platform::Object;
using platform::ObjectIdentity;

// Shared by the whole test program. A Shape destroyed in another test adds its entry too, so a
// test that compares this list clears it first.
QStringList gEvents;

class Shape : public Object {
public:
    Shape() = default;
    ~Shape() override { gEvents << QStringLiteral("~Shape"); }
    // The function-local static is built once, on the first call, and keeps its address. Tests
    // below rely on that when they compare class infos by pointer.
    static const ClassInfo& staticClassInfo()
    {
        static const ClassInfo info = ClassBuilder<Shape, Object>("Shape").build();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    // Builds a Shape whatever the receiver's real class is. Called on a Square it slices the
    // object down to a plain Shape, which is the case the copy test provokes.
    std::shared_ptr<Object> copy() const override { return std::make_shared<Shape>(*this); }

    int sides = 3;
};

// Forgets to override copy().
class Square : public Shape {
public:
    static const ClassInfo& staticClassInfo()
    {
        static const ClassInfo info = ClassBuilder<Square, Shape>("Square").build();
        return info;
    }
    // Without this override a Square would hand out the inherited Shape info.
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// The pure virtual f() means that no instance can exist, yet the class info must still build and
// report that creation is impossible.
class AbstractThing : public Object {
public:
    virtual void f() = 0;
    static const ClassInfo& staticClassInfo()
    {
        static const ClassInfo info = ClassBuilder<AbstractThing, Object>("AbstractThing").build();
        return info;
    }
};

TEST(Object, DeathCallbacksRunAfterTheSubclassIsGone)
{
    gEvents.clear();
    auto shape = std::make_shared<Shape>();
    const ObjectIdentity id = shape->identity();
    ObjectIdentity seen = 0;
    // Only the address matters: it serves as the key of the callback kind, and the value is not
    // read here.
    static const char kTracker = 0;
    EXPECT_TRUE(shape->addDeathCallback(&kTracker, [&](ObjectIdentity dead) {
        seen = dead;
        gEvents << QStringLiteral("tracker");
    }));
    // One callback per kind; anonymous ones always join.
    EXPECT_FALSE(shape->addDeathCallback(&kTracker, [](ObjectIdentity) { gEvents << QStringLiteral("second"); }));
    EXPECT_TRUE(shape->hasDeathCallback(&kTracker));
    // The exception must neither escape from reset() nor keep the callback added after it from
    // running.
    shape->addDeathCallback(nullptr, [](ObjectIdentity) { throw std::runtime_error("a failing watcher"); });
    shape->addDeathCallback(nullptr, [](ObjectIdentity) { gEvents << QStringLiteral("anonymous"); });
    // A weak pointer does not own the object, so reset() below still drops the last reference and
    // destroys it.
    std::weak_ptr<Shape> weak = shape;
    shape.reset();
    // The destructor's entry comes first, then the callbacks in the order they were added.
    // "second" is missing because its kind was already taken.
    EXPECT_EQ(gEvents, (QStringList{"~Shape", "tracker", "anonymous"}));
    EXPECT_EQ(seen, id);
    EXPECT_TRUE(weak.expired());
}

TEST(Object, RemovedDeathCallbackDoesNotRun)
{
    gEvents.clear();
    static const char kKind = 0;
    auto shape = std::make_shared<Shape>();
    shape->addDeathCallback(&kKind, [](ObjectIdentity) { gEvents << QStringLiteral("ran"); });
    shape->removeDeathCallback(&kKind);
    EXPECT_FALSE(shape->hasDeathCallback(&kKind));
    // Removal frees the kind, so adding it again succeeds. The new callback logs nothing, which
    // leaves "~Shape" as the one expected entry.
    EXPECT_TRUE(shape->addDeathCallback(&kKind, [](ObjectIdentity) {}));
    shape.reset();
    EXPECT_EQ(gEvents, QStringList{"~Shape"});
}

TEST(Object, CopyMakesAnObjectOfTheReceiversClass)
{
    auto shape = std::make_shared<Shape>();
    shape->sides = 5;
    static const char kKind = 0;
    shape->addDeathCallback(&kKind, [](ObjectIdentity) {});
    auto copy = platform::copyOf(*shape);
    EXPECT_EQ(copy->sides, 5);
    EXPECT_NE(copy.get(), shape.get());
    EXPECT_FALSE(copy->hasDeathCallback(&kKind));   // a copy is a new object
    EXPECT_EQ(copy->className(), QStringLiteral("Shape"));

    // A subclass that does not copy itself must not pass for a copy of its class.
    auto square = std::make_shared<Square>();
    // Square inherits Shape's copy(), which yields a Shape, so copyOf has to throw instead of
    // returning the wrong class.
    EXPECT_THROW(platform::copyOf(*square), std::logic_error);
    EXPECT_THROW(std::make_shared<Object>()->copy(), std::logic_error);
}

TEST(Object, ClassInfoKnowsTheHierarchy)
{
    auto square = std::make_shared<Square>();
    EXPECT_EQ(square->className(), QStringLiteral("Square"));
    EXPECT_TRUE(square->isKindOfClass(Shape::staticClassInfo()));
    EXPECT_TRUE(square->isKindOfClass(Object::staticClassInfo()));
    EXPECT_FALSE(std::make_shared<Shape>()->isKindOfClass(Square::staticClassInfo()));
    EXPECT_EQ(Square::staticClassInfo().superclass(), &Shape::staticClassInfo());
    EXPECT_FALSE(AbstractThing::staticClassInfo().canCreateInstances());
    EXPECT_EQ(AbstractThing::staticClassInfo().createInstance(), nullptr);
}

// Only registered classes can be created by name.
TEST(Object, RegistryCreatesOnlyRegisteredClasses)
{
    platform::ClassRegistry& registry = platform::ClassRegistry::shared();
    // Holds only while no earlier code in the process has registered Square. Unregistering it at
    // the end keeps this true if the test is repeated.
    EXPECT_EQ(registry.createInstance(QStringLiteral("Square")), nullptr);
    platform::registerClass<Square>();
    platform::registerClass<AbstractThing>();
    std::shared_ptr<Object> made = registry.createInstance(QStringLiteral("Square"));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Square>(made), nullptr);
    EXPECT_EQ(registry.classNamed(QStringLiteral("Square")), &Square::staticClassInfo());
    EXPECT_EQ(registry.createInstance(QStringLiteral("AbstractThing")), nullptr);
    // Registering Square does not bring in its superclass.
    EXPECT_EQ(registry.createInstance(QStringLiteral("Shape")), nullptr);
    registry.unregisterClass(QStringLiteral("Square"));
    EXPECT_EQ(registry.classNamed(QStringLiteral("Square")), nullptr);
}

TEST(Object, EqualityIsIdentityUnlessAClassSaysOtherwise)
{
    auto a = std::make_shared<Shape>(), b = std::make_shared<Shape>();
    EXPECT_EQ(platform::Value(a), platform::Value(a));
    // Both shapes have three sides, so equal contents alone do not make two objects equal.
    EXPECT_NE(platform::Value(a), platform::Value(b));
    EXPECT_TRUE(a->description().startsWith(QStringLiteral("<Shape: 0x")));
}

}  // namespace
