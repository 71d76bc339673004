/*
 * These tests run a UserDefaults against its own property-list file in a temporary directory, so
 * no test sees another's settings. They write through the setters and read back through the typed
 * getters, through the file itself or through a second UserDefaults on the same path. A read looks
 * for the user's value first and falls back to the registered one. Changes are followed both by a
 * key-value observer on one key and by a handler that hears of every key the test changes.
 */
#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/Core/UserDefaults.h>

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

using namespace platform;

// Turns each notification into a "key=value" line, so that the order, the key and the new value
// can be checked with a single list comparison.
class Recorder : public Object {
public:
    void observeValueForKeyPath(QStringView keyPath, Object*, const KeyValueChange& change, const void*) override
    {
        seen << keyPath.toString() + u'=' + change.newValue.description();
    }
    QStringList seen;
};

class UserDefaultsTest : public ::testing::Test {
protected:
    // The order of these three members matters: file is built from dir and defaults from file.
    // Destruction runs the other way, so the fixture lets go of its defaults before the directory
    // is removed.
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("defaults.plist"));
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(file);
};

TEST_F(UserDefaultsTest, UsersValueElseTheRegisteredOne)
{
    defaults->registerDefaults({{QStringLiteral("DefaultZoom"), Value(1.5)}, {QStringLiteral("Units"), Value(2)}});
    EXPECT_EQ(defaults->doubleForKey(QStringLiteral("DefaultZoom")), 1.5);
    defaults->setDouble(QStringLiteral("DefaultZoom"), 3);
    EXPECT_EQ(defaults->doubleForKey(QStringLiteral("DefaultZoom")), 3.0);
    defaults->removeObject(QStringLiteral("DefaultZoom"));
    EXPECT_EQ(defaults->doubleForKey(QStringLiteral("DefaultZoom")), 1.5);
    EXPECT_TRUE(defaults->hasValueForKey(QStringLiteral("Units")));
    EXPECT_FALSE(defaults->hasValueForKey(QStringLiteral("Missing")));
    EXPECT_TRUE(defaults->objectForKey(QStringLiteral("Missing")).isNil());
    // No user value was set for Units, so the nil has nothing to remove. The registered 2 must
    // survive it, since removal touches only the user's layer.
    defaults->setObject(QStringLiteral("Units"), Value());   // nil removes
    EXPECT_EQ(defaults->integerForKey(QStringLiteral("Units")), 2);
}

TEST_F(UserDefaultsTest, TypedReads)
{
    struct Case {
        Value stored;
        bool b;
        qint64 i;
        double d;
        const char* s;
    };
    // A real is cut to its whole part as an integer (2.75 gives 2), and a word can be true while
    // its number is 0. The list has no scalar reading; its nullptr means a null QString is
    // expected.
    const Case cases[] = {
        {Value(true), true, 1, 1, "1"},
        {Value(0), false, 0, 0, "0"},
        {Value(2.75), true, 2, 2.75, "2.75"},
        {Value("yes"), true, 0, 0, "yes"},
        {Value("TRUE"), true, 0, 0, "TRUE"},
        {Value("12"), true, 12, 12, "12"},
        {Value("no"), false, 0, 0, "no"},
        {Value(ValueList{Value(1)}), false, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.description().toStdString());
        // All cases share one key, so each overwrites the one before. A refused write would leave
        // the previous value to be read, hence the ASSERT. The list from the last case stays
        // stored for the two checks after the loop.
        ASSERT_TRUE(defaults->setObject(QStringLiteral("k"), c.stored));
        EXPECT_EQ(defaults->boolForKey(QStringLiteral("k")), c.b);
        EXPECT_EQ(defaults->integerForKey(QStringLiteral("k")), c.i);
        EXPECT_DOUBLE_EQ(defaults->doubleForKey(QStringLiteral("k")), c.d);
        EXPECT_EQ(defaults->stringForKey(QStringLiteral("k")), c.s ? QString::fromLatin1(c.s) : QString());
    }
    EXPECT_EQ(defaults->arrayForKey(QStringLiteral("k")), ValueList{Value(1)});
    EXPECT_TRUE(defaults->dictionaryForKey(QStringLiteral("k")).isEmpty());
}

// The file is a property list, so values come back with their types.
TEST_F(UserDefaultsTest, ValuesKeepTheirTypesInTheFile)
{
    // A whole second in UTC, so that neither fractions of a second nor the local time zone can
    // upset the comparison.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    defaults->setObject(QStringLiteral("flag"), Value(true));
    defaults->setObject(QStringLiteral("count"), Value(42LL));
    defaults->setObject(QStringLiteral("scale"), Value(0.25));
    defaults->setObject(QStringLiteral("when"), Value(when));
    defaults->setObject(QStringLiteral("frames"), Value(ValueMap{{QStringLiteral("main"), Value(ValueList{Value(1), Value("a")})}}));
    // The file is read directly below, so pending changes have to be written out first.
    defaults->synchronize();

    const Value plist = PropertyListSerialization::propertyListWithContentsOfFile(file);
    ASSERT_TRUE(plist.isMap());
    // plist is a named Value, so toMap() returns a reference into it; m is valid only while plist
    // lives.
    const ValueMap& m = plist.toMap();
    EXPECT_TRUE(m.value(QStringLiteral("flag")).isBoolean());
    EXPECT_EQ(m.value(QStringLiteral("count")), Value(42));
    // Numbers compare by value across types, so the equality above would also hold for a real
    // 42.0. This line shows that the integer stayed an integer.
    EXPECT_FALSE(m.value(QStringLiteral("count")).isFloatingPoint());
    EXPECT_EQ(m.value(QStringLiteral("scale")), Value(0.25));
    EXPECT_EQ(m.value(QStringLiteral("when")).toDate(), when);
    EXPECT_EQ(m.value(QStringLiteral("frames")).toMap().value(QStringLiteral("main")).toList()[1], Value("a"));

    // Another reader of the same file sees the same values.
    auto again = std::make_shared<UserDefaults>(file);
    EXPECT_TRUE(again->objectForKey(QStringLiteral("flag")).isBoolean());
    EXPECT_EQ(again->objectForKey(QStringLiteral("frames")), defaults->objectForKey(QStringLiteral("frames")));
}

TEST_F(UserDefaultsTest, RefusesValuesThatAreNotPropertyLists)
{
    EXPECT_FALSE(defaults->setObject(QStringLiteral("p"), Value(Point(1, 2))));
    // The check looks inside containers: one null element is enough to have the whole list
    // refused.
    EXPECT_FALSE(defaults->setObject(QStringLiteral("l"), Value(ValueList{Value::null()})));
    EXPECT_FALSE(defaults->hasValueForKey(QStringLiteral("p")));
}

TEST_F(UserDefaultsTest, ChangesAreAnnounced)
{
    auto rec = std::make_shared<Recorder>();
    // The observer is given as a plain pointer, so rec must stay alive through all the changes
    // below.
    defaults->addObserver(rec.get(), u"GuidelinesColor", KeyValueObservingOptionNew, nullptr);
    QStringList keys;
    defaults->changeHandlers().add([&](const QString& key) { keys << key; });
    defaults->setString(QStringLiteral("GuidelinesColor"), QStringLiteral("1 0 0 1"));
    // The key-value coding path has to announce a change just as the typed setters do.
    defaults->setValueForKey(Value("0 1 0 1"), u"GuidelinesColor");
    defaults->setBool(QStringLiteral("Other"), true);
    defaults->removeObject(QStringLiteral("GuidelinesColor"));
    // The observer hears nothing of Other, while the handler lists it. The removal arrives as a
    // nil new value, whose description is "(null)".
    EXPECT_EQ(rec->seen, (QStringList{"GuidelinesColor=1 0 0 1", "GuidelinesColor=0 1 0 1", "GuidelinesColor=(null)"}));
    EXPECT_EQ(keys, (QStringList{"GuidelinesColor", "GuidelinesColor", "Other", "GuidelinesColor"}));
    EXPECT_EQ(defaults->valueForKey(u"Other"), Value(true));
}

}  // namespace
