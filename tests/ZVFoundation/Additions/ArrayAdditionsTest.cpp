/*
 * Exercises stack and set style helpers on ValueList and QStringList, and the stack helpers also
 * on a plain vector of shared pointers. The stack test drives one list through pushing, peeking,
 * popping and clearing, so its expectations depend on the order of the lines. The second test sets
 * identity against equality: Token supplies objects that compare equal by id yet live at different
 * addresses, which tells the two kinds of comparison apart.
 */
#include <ZVFoundation/Additions/NSArray+ZVAdditions.h>

#include <Platform/Core/Object.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ZVAdditions;
using platform::Value;
using platform::ValueList;

// Objects that are equal without being the same object.
class Token : public platform::Object {
public:
    explicit Token(int id) : m_id(id) {}
    bool isEqual(const Object& other) const override
    {
        // A pointer cast yields null for an object of another class, which then compares unequal
        // instead of throwing.
        const auto* t = dynamic_cast<const Token*>(&other);
        return t && t->m_id == m_id;
    }
    // Equal tokens share an id, so they share a hash too, as equality requires.
    std::size_t hash() const override { return std::size_t(m_id); }

private:
    int m_id;
};

TEST(ArrayAdditions, StackOperations)
{
    ValueList stack;
    EXPECT_TRUE(popObject(stack).isNil());
    EXPECT_TRUE(topObject(stack).isNil());
    EXPECT_EQ(depth(stack), 0u);
    pushObject(stack, Value(1));
    pushObject(stack, Value("two"));
    EXPECT_EQ(depth(stack), 2u);
    EXPECT_EQ(topObject(stack), Value("two"));
    EXPECT_EQ(depth(stack), 2u);
    EXPECT_EQ(popObject(stack), Value("two"));
    EXPECT_EQ(popObject(stack), Value(1));
    EXPECT_TRUE(popObject(stack).isNil());
    EXPECT_TRUE(stack.isEmpty());
    pushObject(stack, Value(3));
    popAllObjects(stack);
    EXPECT_EQ(depth(stack), 0u);

    // The popped element stays valid for the caller after it left the stack.
    std::vector<std::shared_ptr<Token>> objects;
    EXPECT_EQ(popObject(objects), nullptr);
    pushObject(objects, std::make_shared<Token>(1));
    // A weak pointer is no owner, so after the pop only the returned pointer can keep the token
    // alive.
    std::weak_ptr<Token> weak = objects.back();
    std::shared_ptr<Token> popped = popObject(objects);
    EXPECT_FALSE(weak.expired());
    EXPECT_TRUE(objects.empty());
}

TEST(ArrayAdditions, IdentityAndEquality)
{
    auto a = std::make_shared<Token>(1), twin = std::make_shared<Token>(1);
    ValueList list;
    addObjectIfAbsent(list, Value(a));
    addObjectIfAbsent(list, Value(a));
    addObjectIfAbsent(list, Value(twin));   // equal but distinct: added
    EXPECT_EQ(list.size(), 2);
    EXPECT_TRUE(containsObjectIdenticalTo(list, Value(twin)));
    EXPECT_FALSE(containsObjectIdenticalTo(list, Value(std::make_shared<Token>(1))));
    EXPECT_TRUE(list.contains(Value(std::make_shared<Token>(1))));   // equality still holds

    // Equal strings in distinct storage are distinct objects; addStringIfAbsent compares text.
    const QString s1 = QStringLiteral("name"), s2 = QString::fromLatin1("name");
    ValueList strings;
    addObjectIfAbsent(strings, Value(s1));
    addObjectIfAbsent(strings, Value(s2));
    EXPECT_EQ(strings.size(), 2);
    QStringList names{QStringLiteral("a")};
    addStringIfAbsent(names, QString::fromLatin1("a"));
    addStringIfAbsent(names, QStringLiteral("b"));
    EXPECT_EQ(names, (QStringList{"a", "b"}));
    ValueList values{Value("a")};
    addStringIfAbsent(values, QStringLiteral("a"));
    EXPECT_EQ(values.size(), 1);

    QStringList unique = arrayContainingUniqueStrings({"x", "y", "x", "z", "y"});
    // Sorted first because the test leaves the order of the result open.
    unique.sort();
    EXPECT_EQ(unique, (QStringList{"x", "y", "z"}));
}

}  // namespace
