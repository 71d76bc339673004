/*
 * Exercises key-value coding and key-value observing on a small model. Each model class lists its
 * properties in a static class table, which valueForKey and setValueForKey use to reach the C++
 * accessors, while the setters wrap their writes in change calls that notify observers. Recorders
 * store every notification they get, and the tests compare those records in order with the
 * expected ones. The order of statements matters in most tests: what is set before addObserver is
 * the starting state and leaves no record.
 */
#include <Platform/Core/Object.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <map>

namespace {

using namespace platform;

// A small model: shapes with scalar, string, object and to-many properties, a derived
// key, and a store for keys that are not properties.
class Shape : public Object {
public:
    // The table is built on the first call and shared by all instances. "children" and "frame" are
    // given no setter, so a write to them by key goes to setValueForUndefinedKey. The dependency
    // of "frame" on "center" and "size" is what makes setCenter and setSize report a frame change,
    // as no code here announces "frame" itself.
    static const ClassInfo& staticClassInfo()
    {
        static const ClassInfo info = ClassBuilder<Shape, Object>("Shape")
                                          .property("center", &Shape::center, &Shape::setCenter)
                                          .property("size", &Shape::size, &Shape::setSize)
                                          .property("angle", &Shape::angle, &Shape::setAngle)
                                          .property("locked", &Shape::locked, &Shape::setLocked)
                                          .property("name", &Shape::name, &Shape::setName)
                                          .property("owner", &Shape::owner, &Shape::setOwner)
                                          .property("settings", &Shape::settings, &Shape::setSettings)
                                          .property("children", &Shape::children)
                                          .property("frame", &Shape::frame)
                                          .dependentKeys("frame", {"center", "size"})
                                          .build();
        return info;
    }
    // Returns the table of the object's actual class, so calls through a base pointer see the
    // subclass's properties. A subclass with its own table has to override this too.
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    Point center() const { return m_center; }
    // The assignment runs inside changeValueForKey, so the old value can be read before it and the
    // new one after it. Direct calls are therefore announced just like writes by key. The key must
    // be spelled as in the class table, or observers of the property would not hear of the change.
    void setCenter(Point p) { changeValueForKey(u"center", [&] { m_center = p; }); }
    Size size() const { return m_size; }
    void setSize(Size s) { changeValueForKey(u"size", [&] { m_size = s; }); }
    float angle() const { return m_angle; }
    void setAngle(float a) { changeValueForKey(u"angle", [&] { m_angle = a; }); }
    bool locked() const { return m_locked; }
    void setLocked(bool l) { changeValueForKey(u"locked", [&] { m_locked = l; }); }
    QString name() const { return m_name; }
    void setName(const QString& n) { changeValueForKey(u"name", [&] { m_name = n; }); }
    // Gives null once the owner has been destroyed, since only a weak reference is held.
    std::shared_ptr<Shape> owner() const { return m_owner.lock(); }
    void setOwner(const std::shared_ptr<Shape>& o) { changeValueForKey(u"owner", [&] { m_owner = o; }); }
    ValueMap settings() const { return m_settings; }
    void setSettings(const ValueMap& m) { changeValueForKey(u"settings", [&] { m_settings = m; }); }
    // Computed on each call from the center and half the size: center (3, 4) and size (10, 20)
    // give origin (3 - 5, 4 - 10) = (-2, -6).
    Rect frame() const { return Rect(m_center.x - m_size.width / 2, m_center.y - m_size.height / 2, m_size.width, m_size.height); }

    // Builds a new list of wrapped pointers each time, so changing the result does not change the
    // shape. Children are altered through the three methods below, which also announce the
    // affected index.
    ValueList children() const
    {
        ValueList list;
        for (const auto& c : m_children)
            list.append(Value(c));
        return list;
    }
    // The index is the position the child will have afterwards, from 0 up to the current count;
    // the count itself appends. The child's owner is not set here, so callers who want the link
    // back call setOwner themselves.
    void insertChild(std::shared_ptr<Shape> child, std::size_t index)
    {
        changeValuesForKey(KeyValueChangeKind::Insertion, {index}, u"children",
                           [&] { m_children.insert(m_children.begin() + std::ptrdiff_t(index), std::move(child)); });
    }
    // The index refers to the list before the removal and must name an existing child. The
    // announcement has to enclose the erase, because the removed element can only be read while it
    // is still in the list.
    void removeChild(std::size_t index)
    {
        changeValuesForKey(KeyValueChangeKind::Removal, {index}, u"children", [&] { m_children.erase(m_children.begin() + std::ptrdiff_t(index)); });
    }
    void replaceChild(std::size_t index, std::shared_ptr<Shape> child)
    {
        changeValuesForKey(KeyValueChangeKind::Replacement, {index}, u"children", [&] { m_children[index] = std::move(child); });
    }

    // Keys that are not properties live in a store, like style values.
    Value valueForUndefinedKey(QStringView key) const override
    {
        // A key that was never written is not in the store, so it goes on to the base class, which
        // raises UndefinedKeyError. This holds for "style_" keys too until their first write.
        auto it = m_other.find(key.toString());
        if (it == m_other.end())
            return Object::valueForUndefinedKey(key);
        return it->second;
    }
    void setValueForUndefinedKey(const Value& value, QStringView key) override
    {
        // Only keys with this prefix may be created by writing. Anything else, including the
        // read-only "frame", is passed to the base class and raises.
        if (!key.startsWith(u"style_")) {
            Object::setValueForUndefinedKey(value, key);
            return;
        }
        // There is no setter behind these keys, so the change is announced here; without it
        // observers of a style key would never be told.
        changeValueForKey(key, [&] { m_other[key.toString()] = value; });
    }
    // Nil on a number writes 0.
    void setNilValueForKey(QStringView key) override { setValueForKey(Value(0), key); }

private:
    Point m_center;
    Size m_size;
    float m_angle = 0;
    bool m_locked = false;
    QString m_name;
    // Weak, because an owner holds its children strongly: a strong link back would form a cycle
    // that keeps both alive for good.
    std::weak_ptr<Shape> m_owner;
    ValueMap m_settings;
    std::vector<std::shared_ptr<Shape>> m_children;
    std::map<QString, Value> m_other;
};

// Adds a property, replaces one of its superclass's and counts nested announcements
// as the model's elements do.
class Balloon : public Shape {
public:
    // Naming Shape as the superclass brings in its properties, so "center" or "angle" also work by
    // key on a balloon. The "name" entry replaces the inherited one for access by key only:
    // reading by key gives "TOM" while name() still returns "tom".
    static const ClassInfo& staticClassInfo()
    {
        static const ClassInfo info = ClassBuilder<Balloon, Shape>("Balloon")
                                          .property("tail", &Balloon::tail, &Balloon::setTail)
                                          .property(
                                              "name", [](const Balloon& b) { return Value(b.name().toUpper()); },
                                              [](Balloon& b, const Value& v) { b.setName(v.toString()); })
                                          .build();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    double tail() const { return m_tail; }
    void setTail(double t) { changeValueForKey(u"tail", [&] { m_tail = t; }); }

    // Counts open will calls per key and notes only the outermost one. The note is made before the
    // base class is told, and didChangeValueForKey mirrors this by telling the base class first,
    // so the two events enclose all that happens in between.
    void willChangeValueForKey(QStringView key) override
    {
        if (m_open[key.toString()]++ == 0)
            events << QStringLiteral("first will ") + key.toString();
        Shape::willChangeValueForKey(key);
    }
    void didChangeValueForKey(QStringView key) override
    {
        Shape::didChangeValueForKey(key);
        // The count returns to 0 only when each will has met its did; an unpaired call would leave
        // the key open and suppress later events.
        if (--m_open[key.toString()] == 0)
            events << QStringLiteral("last did ") + key.toString();
    }

    QStringList events;

private:
    double m_tail = 0;
    // Number of will calls still open for each key; a key not seen before starts at 0.
    std::map<QString, int> m_open;
};

// A plain object with no hooks.
class Plain : public Object {
public:
    // Overrides neither the undefined-key nor the nil hook, so tests on it show what the base
    // class does by itself.
    static const ClassInfo& staticClassInfo()
    {
        static const ClassInfo info = ClassBuilder<Plain, Object>("Plain").property("count", &Plain::count, &Plain::setCount).build();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    int count() const { return m_count; }
    void setCount(int c) { changeValueForKey(u"count", [&] { m_count = c; }); }

private:
    int m_count = 0;
};

// One notification as received. The object and context are kept as bare pointers and serve only
// for identity checks in the tests.
struct Record {
    QString keyPath;
    Object* object;
    KeyValueChange change;
    const void* context;
};

class Recorder : public Object {
public:
    void observeValueForKeyPath(QStringView keyPath, Object* object, const KeyValueChange& change, const void* context) override
    {
        // The key path arrives as a view that owns no text, so it is copied into a string that
        // outlives the call.
        records.push_back({keyPath.toString(), object, change, context});
    }
    std::vector<Record> records;
};

// Each change then yields two records, one before and one after it. The initial notification is
// left out, so registering adds no record.
constexpr KeyValueObservingOptions kAll = KeyValueObservingOptionNew | KeyValueObservingOptionOld | KeyValueObservingOptionPrior;

TEST(KeyValueCoding, GetAndSetByKeyOnAHierarchy)
{
    auto b = std::make_shared<Balloon>();
    struct Case {
        const char* key;
        Value written;
        Value read;
    };
    // The cases run in order on the same balloon, and the center and size written first are used
    // again by the frame check after the loop.
    const Case cases[] = {
        {"center", Value(Point(3, 4)), Value(Point(3, 4))},
        {"size", Value(Size(10, 20)), Value(Size(10, 20))},
        {"angle", Value(45), Value(45.0f)},             // an int into a float property
        {"angle", Value("12.5deg"), Value(12.5f)},      // strings read as the platform reads them
        {"locked", Value("YES"), Value(true)},
        {"name", Value("tom"), Value("TOM")},           // the subclass's own accessors win
        {"tail", Value(2.25), Value(2.25)},
        {"owner", Value(), Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        b->setValueForKey(c.written, QString::fromLatin1(c.key));
        const Value read = b->valueForKey(QString::fromLatin1(c.key));
        EXPECT_EQ(read, c.read);
        // Checked apart from equality, so that a number or string stored without conversion to the
        // property's own type is noticed.
        EXPECT_EQ(read.typeCode(), c.read.typeCode());
    }
    // The frame has no stored value; (3 - 5, 4 - 10) comes from the center and size written by key
    // above.
    EXPECT_EQ(b->valueForKey(u"frame"), Value(Rect(-2, -6, 10, 20)));
    EXPECT_EQ(b->name(), QStringLiteral("tom"));
    // The lookup includes inherited properties, and declaredHere tells them from the class's own.
    // It does not go downwards: Shape knows nothing of "tail" and returns null.
    const Property* tail = Balloon::staticClassInfo().property(u"tail");
    ASSERT_NE(tail, nullptr);
    EXPECT_TRUE(tail->declaredHere);
    EXPECT_FALSE(Balloon::staticClassInfo().property(u"center")->declaredHere);
    EXPECT_EQ(Shape::staticClassInfo().property(u"tail"), nullptr);
}

TEST(KeyValueCoding, KeyPathsThroughObjectsListsAndMaps)
{
    // This pointer keeps the page alive, as the shape refers to its owner only weakly.
    auto owner = std::make_shared<Shape>();
    owner->setName(QStringLiteral("page"));
    auto shape = std::make_shared<Shape>();
    shape->setOwner(owner);
    shape->setSettings({{QStringLiteral("zoom"), Value(2)}, {QStringLiteral("grid"), Value(ValueMap{{QStringLiteral("on"), Value(true)}})}});
    auto a = std::make_shared<Shape>(), b = std::make_shared<Shape>();
    a->setName(QStringLiteral("a"));
    owner->insertChild(a, 0);
    owner->insertChild(b, 1);

    EXPECT_EQ(shape->valueForKeyPath(u"owner.name"), Value("page"));
    EXPECT_EQ(shape->valueForKeyPath(u"settings.grid.on"), Value(true));
    // A missing map entry yields nil, and the rest of the path applied to nil stays nil instead of
    // raising.
    EXPECT_TRUE(shape->valueForKeyPath(u"settings.missing.deeper").isNil());
    // Through a list: each element's value, the null placeholder for nil.
    EXPECT_EQ(shape->valueForKeyPath(u"owner.children.name"), Value(ValueList{Value("a"), Value(QString())}));
    // Neither child was given an owner, so both read nil. The placeholders keep one result per
    // element, so that positions still match the list of children.
    EXPECT_EQ(owner->valueForKeyPath(u"children.owner"), Value(ValueList{Value::null(), Value::null()}));

    shape->setValueForKeyPath(Value("book"), u"owner.name");
    EXPECT_EQ(owner->name(), QStringLiteral("book"));
    // A write through a list reaches every element, and the int is converted to the float property
    // in each of them.
    shape->setValueForKeyPath(Value(90), u"owner.children.angle");
    EXPECT_EQ(a->angle(), 90.0f);
    EXPECT_EQ(b->angle(), 90.0f);

    // A map below an object is a value: the changed map is written back through the
    // setter, so observers of the map's key hear of it.
    auto rec = std::make_shared<Recorder>();
    shape->addObserver(rec.get(), u"settings", KeyValueObservingOptionNew, nullptr);
    // Two maps are changed here: "on" within grid, and grid within settings. Still, setSettings
    // runs once, which gives the observer one record.
    shape->setValueForKeyPath(Value(false), u"settings.grid.on");
    EXPECT_EQ(shape->valueForKeyPath(u"settings.grid.on"), Value(false));
    EXPECT_EQ(shape->valueForKeyPath(u"settings.zoom"), Value(2));
    shape->setValueForKeyPath(Value(), u"settings.zoom");   // nil removes the entry
    EXPECT_FALSE(shape->settings().contains(QStringLiteral("zoom")));
    // One record for each of the two writes, including the one that removed the entry.
    EXPECT_EQ(rec->records.size(), 2u);
    // Writing through nil does nothing; writing into a value without keys raises.
    shape->setOwner(nullptr);
    EXPECT_NO_THROW(shape->setValueForKeyPath(Value("x"), u"owner.name"));
    // The path gets as far as the name, but a string has no keys to write to, unlike the nil owner
    // above, which ends the write quietly.
    EXPECT_THROW(shape->setValueForKeyPath(Value(1), u"name.length"), KeyValueCodingError);
}

TEST(KeyValueCoding, UndefinedKeysNilOnScalarsAndMismatches)
{
    auto plain = std::make_shared<Plain>();
    EXPECT_THROW(plain->valueForKey(u"nothing"), UndefinedKeyError);
    EXPECT_THROW(plain->setValueForKey(Value(1), u"nothing"), UndefinedKeyError);
    // The property exists, so this goes to the nil hook, which Plain leaves to the base class, and
    // that raises.
    EXPECT_THROW(plain->setValueForKey(Value(), u"count"), KeyValueCodingError);   // nil on a scalar
    EXPECT_THROW(plain->setValueForKey(Value(Point(1, 1)), u"count"), KeyValueCodingError);

    auto shape = std::make_shared<Shape>();
    shape->setValueForKey(Value("red"), u"style_fill");
    EXPECT_EQ(shape->valueForKey(u"style_fill"), Value("red"));
    EXPECT_THROW(shape->setValueForKey(Value(1), u"bogus"), UndefinedKeyError);
    // A read-only property is written through the undefined-key hook.
    EXPECT_THROW(shape->setValueForKey(Value(Rect()), u"frame"), UndefinedKeyError);
    // The hook for nil on a scalar: this class writes 0.
    shape->setAngle(30);
    // Nil on a float calls setNilValueForKey, which sets the key again with 0. That value is not
    // nil, so the second call reaches setAngle and the hook is not entered again.
    shape->setValueForKey(Value(), u"angle");
    EXPECT_EQ(shape->angle(), 0.0f);
    // The null placeholder takes the same way as nil, and the 0 written by the hook becomes false.
    shape->setValueForKey(Value::null(), u"locked");
    EXPECT_FALSE(shape->locked());
    // Non-scalars take nil as their empty value.
    shape->setName(QStringLiteral("x"));
    shape->setValueForKey(Value(), u"name");
    EXPECT_TRUE(shape->name().isNull());
    EXPECT_THROW(shape->setValueForKey(Value("str"), u"center"), KeyValueCodingError);
    // A Plain is an object but not a Shape, so the type of the pointer is checked and not just
    // that it is an object.
    EXPECT_THROW(shape->setValueForKey(Value(plain), u"owner"), KeyValueCodingError);
}

TEST(KeyValueObserving, SettingGivesPriorAndPostRecordsWithOldAndNew)
{
    auto shape = std::make_shared<Shape>();
    shape->setName(QStringLiteral("before"));
    auto rec = std::make_shared<Recorder>();
    // Only the address matters: the context is handed back unchanged and compared as a pointer.
    static const char kContext = 0;
    shape->addObserver(rec.get(), u"name", kAll, &kContext);
    shape->setValueForKey(Value("after"), u"name");
    ASSERT_EQ(rec->records.size(), 2u);
    const Record& prior = rec->records[0];
    EXPECT_TRUE(prior.change.isPrior);
    EXPECT_EQ(prior.change.oldValue, Value("before"));
    // The new value is missing from the prior record although it was asked for, since the write
    // has not happened yet.
    EXPECT_TRUE(prior.change.newValue.isNil());
    const Record& post = rec->records[1];
    EXPECT_FALSE(post.change.isPrior);
    EXPECT_EQ(post.change.kind, KeyValueChangeKind::Setting);
    EXPECT_EQ(post.change.oldValue, Value("before"));
    EXPECT_EQ(post.change.newValue, Value("after"));
    EXPECT_EQ(post.keyPath, QStringLiteral("name"));
    EXPECT_EQ(post.object, shape.get());
    EXPECT_EQ(post.context, &kContext);
    // Other keys are not reported; the options leave out what was not asked for.
    shape->setAngle(3);
    EXPECT_EQ(rec->records.size(), 2u);
    auto newOnly = std::make_shared<Recorder>();
    shape->addObserver(newOnly.get(), u"angle", KeyValueObservingOptionNew, nullptr);
    shape->setAngle(4);
    ASSERT_EQ(newOnly->records.size(), 1u);
    // The old value stays nil because only the new one was requested, and without the prior option
    // there is a single record.
    EXPECT_TRUE(newOnly->records[0].change.oldValue.isNil());
    EXPECT_EQ(newOnly->records[0].change.newValue, Value(4.0f));
}

TEST(KeyValueObserving, NestedPairsAreReportedInnermostFirst)
{
    auto b = std::make_shared<Balloon>();
    // Gives the tail a known value before the observer is added. The setter also logs a pair of
    // events, which is why they are cleared below.
    b->setTail(1);
    auto rec = std::make_shared<Recorder>();
    b->addObserver(rec.get(), u"tail", kAll, nullptr);
    b->events.clear();

    // Opens a pair by hand around two complete ones. Each pair must remember its own old value, so
    // these have to be kept as a stack for each key.
    b->willChangeValueForKey(u"tail");    // outer
    b->setTail(2);                         // a complete inner pair
    b->setValueForKey(Value(3.0), u"tail");   // another, through key-value coding
    b->didChangeValueForKey(u"tail");

    struct Expected {
        bool prior;
        double oldValue;
        double newValue;   // 0: none
    };
    // Three pairs give six records. The tail goes 1, 2, 3: the inner pairs report 1 to 2 and 2 to
    // 3, while the outer one closes last and reports 1 to 3.
    const Expected expected[] = {
        {true, 1, 0},    // outer will
        {true, 1, 0},    // first inner will
        {false, 1, 2},   // first inner did
        {true, 2, 0},
        {false, 2, 3},
        {false, 1, 3},   // outer did: the value from before the outer will
    };
    ASSERT_EQ(rec->records.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec->records[i].change.isPrior, expected[i].prior);
        EXPECT_EQ(rec->records[i].change.oldValue, Value(expected[i].oldValue));
        // Prior records carry no new value, so the 0 in their rows is not compared.
        EXPECT_EQ(rec->records[i].change.newValue, expected[i].prior ? Value() : Value(expected[i].newValue));
    }
    // The class's own extension of the pair saw one outermost change.
    EXPECT_EQ(b->events, (QStringList{"first will tail", "last did tail"}));
}

TEST(KeyValueObserving, ToManyChangesCarryIndexesAndElements)
{
    auto owner = std::make_shared<Shape>();
    auto a = std::make_shared<Shape>(), b = std::make_shared<Shape>(), c = std::make_shared<Shape>();
    // Inserted before the observer is added, so it leaves no record and the list starts as [a].
    owner->insertChild(a, 0);
    auto rec = std::make_shared<Recorder>();
    owner->addObserver(rec.get(), u"children", kAll, nullptr);

    // The list goes from [a] to [b, a], then [b, c], then [c]. The indexes in the next two calls
    // depend on this order.
    owner->insertChild(b, 0);
    owner->replaceChild(1, c);
    owner->removeChild(0);

    struct Expected {
        KeyValueChangeKind kind;
        bool prior;
        ValueList oldValue;
        ValueList newValue;
    };
    // Only the elements affected are carried, not the whole list. An insertion has no old elements
    // and a removal no new ones, even in the record after the change.
    const Expected expected[] = {
        {KeyValueChangeKind::Insertion, true, {}, {}},
        {KeyValueChangeKind::Insertion, false, {}, {Value(b)}},
        {KeyValueChangeKind::Replacement, true, {Value(a)}, {}},
        {KeyValueChangeKind::Replacement, false, {Value(a)}, {Value(c)}},
        {KeyValueChangeKind::Removal, true, {Value(b)}, {}},
        {KeyValueChangeKind::Removal, false, {Value(b)}, {}},
    };
    // One entry for each record, in pairs: the prior record already names the same index as the
    // one that follows it.
    const IndexList indexes[] = {{0}, {0}, {1}, {1}, {0}, {0}};
    ASSERT_EQ(rec->records.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const KeyValueChange& ch = rec->records[i].change;
        EXPECT_EQ(ch.kind, expected[i].kind);
        EXPECT_EQ(ch.isPrior, expected[i].prior);
        EXPECT_EQ(ch.indexes, indexes[i]);
        EXPECT_EQ(ch.oldValue.toList(), expected[i].oldValue);
        EXPECT_EQ(ch.newValue.toList(), expected[i].newValue);
    }
    EXPECT_EQ(owner->children(), ValueList{Value(c)});
}

TEST(KeyValueObserving, RegistrationsOptionsAndRemoval)
{
    auto shape = std::make_shared<Shape>();
    shape->setAngle(7);
    auto rec = std::make_shared<Recorder>();
    // Two separate objects, so their addresses differ although both hold 0; that is what tells the
    // two registrations apart.
    static const char kA = 0, kB = 0;
    // Initial: one notification at once, with the current value.
    shape->addObserver(rec.get(), u"angle", KeyValueObservingOptionInitial | KeyValueObservingOptionNew, &kA);
    ASSERT_EQ(rec->records.size(), 1u);
    EXPECT_EQ(rec->records[0].change.newValue, Value(7.0f));
    // A second registration is a second entry.
    shape->addObserver(rec.get(), u"angle", 0, &kB);
    shape->setAngle(8);
    // The initial record plus one for each registration. They are told in the order in which they
    // were added, so kA comes before kB.
    ASSERT_EQ(rec->records.size(), 3u);
    EXPECT_EQ(rec->records[1].context, &kA);
    EXPECT_EQ(rec->records[2].context, &kB);
    // Removing with a context takes that entry; removing unknown entries does nothing.
    shape->removeObserver(rec.get(), u"angle", &kA);
    shape->removeObserver(rec.get(), u"angle", &kA);
    shape->removeObserver(rec.get(), u"center");
    shape->removeObserver(nullptr, u"angle");
    shape->setAngle(9);
    // Only the kB entry is left, which adds one record to the three. The repeated and unknown
    // removals must not have touched it.
    ASSERT_EQ(rec->records.size(), 4u);
    EXPECT_EQ(rec->records[3].context, &kB);
    // Without a context the remaining entry is removed whatever context it was added with.
    shape->removeObserver(rec.get(), u"angle");
    shape->setAngle(10);
    EXPECT_EQ(rec->records.size(), 4u);
    // An observer must be shared so that it can be held weakly.
    Recorder onStack;
    EXPECT_THROW(shape->addObserver(&onStack, u"angle", 0, nullptr), std::logic_error);
}

TEST(KeyValueObserving, ObserversAreHeldWeakly)
{
    auto shape = std::make_shared<Shape>();
    auto rec = std::make_shared<Recorder>();
    std::weak_ptr<Recorder> weak = rec;
    shape->addObserver(rec.get(), u"angle", kAll, nullptr);
    // A path registration also involves the objects along the path, so it is covered as well:
    // neither kind may keep the observer alive.
    shape->addObserver(rec.get(), u"owner.name", kAll, nullptr);
    rec.reset();
    EXPECT_TRUE(weak.expired());
    shape->setAngle(1);   // nobody to tell, nothing to crash
    auto other = std::make_shared<Recorder>();
    shape->addObserver(other.get(), u"angle", KeyValueObservingOptionNew, nullptr);
    shape->setAngle(2);
    // The dead entry for the same key does not hinder an observer added later.
    EXPECT_EQ(other->records.size(), 1u);
}

TEST(KeyValueObserving, DependentKeysAreReported)
{
    auto shape = std::make_shared<Shape>();
    shape->setSize(Size(2, 2));
    auto rec = std::make_shared<Recorder>();
    shape->addObserver(rec.get(), u"frame", KeyValueObservingOptionOld | KeyValueObservingOptionNew, nullptr);
    // The center was (0, 0) with size 2 by 2, so the frame moves from (-1, -1, 2, 2) to (9, 9, 2,
    // 2). The size set next gives 10 - 2 = 8 for the origin.
    shape->setCenter(Point(10, 10));
    shape->setSize(Size(4, 4));
    shape->setAngle(5);   // frame does not depend on it
    ASSERT_EQ(rec->records.size(), 2u);
    EXPECT_EQ(rec->records[0].keyPath, QStringLiteral("frame"));
    EXPECT_EQ(rec->records[0].change.oldValue, Value(Rect(-1, -1, 2, 2)));
    EXPECT_EQ(rec->records[0].change.newValue, Value(Rect(9, 9, 2, 2)));
    EXPECT_EQ(rec->records[1].change.newValue, Value(Rect(8, 8, 4, 4)));
}

TEST(KeyValueObserving, KeyPathsFollowTheObjectsOnThePath)
{
    // Both are held here for the whole test, because a shape would not keep its owner alive.
    auto page = std::make_shared<Shape>(), book = std::make_shared<Shape>();
    page->setName(QStringLiteral("page"));
    book->setName(QStringLiteral("book"));
    auto shape = std::make_shared<Shape>();
    shape->setOwner(page);
    auto rec = std::make_shared<Recorder>();
    shape->addObserver(rec.get(), u"owner.name", KeyValueObservingOptionOld | KeyValueObservingOptionNew, nullptr);

    page->setName(QStringLiteral("page 2"));   // a change at the end of the path
    shape->setOwner(book);                      // a change in the middle
    page->setName(QStringLiteral("page 3"));   // no longer on the path
    book->setName(QStringLiteral("book 2"));

    ASSERT_EQ(rec->records.size(), 3u);
    // In the second pair nobody was renamed: replacing the owner reports the value of the whole
    // path before and after. "page 3" is missing, as the page had left the path by then.
    const std::pair<const char*, const char*> expected[] = {{"page", "page 2"}, {"page 2", "book"}, {"book", "book 2"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rec->records[i].keyPath, QStringLiteral("owner.name"));
        // The object reported is the one the observer was added to, not the owner whose name
        // changed.
        EXPECT_EQ(rec->records[i].object, shape.get());
        EXPECT_EQ(rec->records[i].change.oldValue, Value(expected[i].first));
        EXPECT_EQ(rec->records[i].change.newValue, Value(expected[i].second));
    }
    // Removing the path registration must also end the watch on the book, so renaming it adds no
    // fourth record.
    shape->removeObserver(rec.get(), u"owner.name");
    book->setName(QStringLiteral("book 3"));
    EXPECT_EQ(rec->records.size(), 3u);

    // The observed object dies first: the objects along its paths stop forwarding.
    auto observed = std::make_shared<Shape>();
    observed->setOwner(book);
    observed->addObserver(rec.get(), u"owner.name", KeyValueObservingOptionNew, nullptr);
    // This was the only reference, so the object is destroyed while the book is still alive. The
    // earlier registration is already gone, so a new record could come only from this one.
    observed.reset();
    book->setName(QStringLiteral("book 4"));
    EXPECT_EQ(rec->records.size(), 3u);
}

TEST(KeyValueObserving, UndefinedKeyHookAnnouncesItsKey)
{
    auto shape = std::make_shared<Shape>();
    // Written before registering, so the key has an old value of 1 to report for the next write.
    shape->setValueForKey(Value(1), u"style_width");
    auto rec = std::make_shared<Recorder>();
    shape->addObserver(rec.get(), u"style_width", KeyValueObservingOptionOld | KeyValueObservingOptionNew, nullptr);
    shape->setValueForKey(Value(2), u"style_width");
    ASSERT_EQ(rec->records.size(), 1u);
    EXPECT_EQ(rec->records[0].change.oldValue, Value(1));
    EXPECT_EQ(rec->records[0].change.newValue, Value(2));
}

// Observers may register and remove others while being told of a change.
class Reentrant : public Recorder {
public:
    void observeValueForKeyPath(QStringView keyPath, Object* object, const KeyValueChange& change, const void* context) override
    {
        Recorder::observeValueForKeyPath(keyPath, object, change, context);
        // Acts once: the pointer is cleared before the nested write, so a delivery caused by that
        // write would not repeat the steps.
        if (victim) {
            object->removeObserver(victim, u"angle");
            victim = nullptr;
            object->setValueForKey(Value(99), u"tail");   // a change inside a delivery
        }
    }
    // Observer to drop at the first notification. It is not owned, so it must stay alive until
    // then.
    Object* victim = nullptr;
};

TEST(KeyValueObserving, RemovalDuringDeliveryTakesEffectAtOnce)
{
    auto b = std::make_shared<Balloon>();
    auto first = std::make_shared<Reentrant>();
    auto second = std::make_shared<Recorder>();
    first->victim = second.get();
    // The order of registration matters: this observer has to be told first in order to remove the
    // other before its turn comes.
    b->addObserver(first.get(), u"angle", KeyValueObservingOptionNew, nullptr);
    b->addObserver(second.get(), u"angle", KeyValueObservingOptionNew, nullptr);
    b->addObserver(second.get(), u"tail", KeyValueObservingOptionNew, nullptr);
    b->setAngle(1);
    EXPECT_EQ(first->records.size(), 1u);
    // The angle registration was removed while that very change was being delivered and must be
    // skipped. The one for "tail" is separate and still in force, so the nested write reaches it.
    ASSERT_EQ(second->records.size(), 1u);   // only the nested tail change
    EXPECT_EQ(second->records[0].keyPath, QStringLiteral("tail"));
    EXPECT_EQ(b->tail(), 99.0);
}

}  // namespace
