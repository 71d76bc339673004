/*
 * Checks which notifications an element posts when its values change, and what its key-value
 * observers hear of the same changes. Posting depends on the element being on a page and on the
 * key being a model property, while observers are told in either case. A count of open changes for
 * each key ties a will to its did: nested pairs post once, and the count must be back at zero when
 * the change is over. The tests read the recorded notifications as short strings such as "Will
 * size".
 */
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

using namespace platform;
using modeltest::ChangeRecorder;
using modeltest::NotificationRecorder;

namespace {

class ElementAnnouncementTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        style = Stylesheet::defaultStyleForType(QStringLiteral("Shape"));
        page = std::make_shared<Page>(Size(500, 500), style);
        element = std::make_shared<Element>(Size(100, 50), style);
        // The recorders are created later, inside the tests, so this change of page appears in
        // none of their lists.
        element->setPage(page);
    }

    // "Will <details>" and "Did <details>" for each element notification recorded.
    static QStringList announcements(const NotificationRecorder& recorder)
    {
        QStringList list;
        for (const Notification& n : recorder.notifications) {
            // Any name other than the will-change counts as "Did", so the helper suits only
            // recorders limited to ElementNames.
            const QString kind = n.name() == ElementWillChangeNotification ? QStringLiteral("Will") : QStringLiteral("Did");
            const Value details = n.userInfo().value(ElementChangedNotificationDetails);
            list << (details.isNil() ? kind : kind + " " + details.toString());
        }
        return list;
    }

    std::shared_ptr<StyleDef> style;
    std::shared_ptr<Page> page;
    std::shared_ptr<Element> element;
};

const QStringList ElementNames{ElementWillChangeNotification, ElementChangedNotification};

}  // namespace

TEST_F(ElementAnnouncementTest, NestedChangesOfOneKeyAreAnnouncedOnceAndObservedEachTime)
{
    auto observer = std::make_shared<ChangeRecorder>();
    // With the prior option an observer hears each change twice, once before and once after it.
    // The two nested pairs below therefore give four records, against two notifications.
    element->addObserver(observer.get(), StyleFillOpacity, KeyValueObservingOptionPrior, nullptr);
    NotificationRecorder recorder(ElementNames);

    element->willChangeValueForKey(StyleFillOpacity);
    EXPECT_EQ(announcements(recorder), QStringList{"Will fill_opacity"}) << "at the first will";
    element->willChangeValueForKey(StyleFillOpacity);
    element->didChangeValueForKey(StyleFillOpacity);
    EXPECT_EQ(announcements(recorder), QStringList{"Will fill_opacity"}) << "the inner pair is silent";
    element->didChangeValueForKey(StyleFillOpacity);
    EXPECT_EQ(announcements(recorder), (QStringList{"Will fill_opacity", "Did fill_opacity"}));
    // Must stop the test on failure, because the next line reads the first entry.
    ASSERT_EQ(recorder.notifications.size(), 2);
    EXPECT_EQ(recorder.notifications[0].object(), element);
    EXPECT_EQ(element->openChangeCountForKey(StyleFillOpacity), 0);
    EXPECT_EQ(observer->changes.size(), 4u) << "observers hear every will and did";

    // A property setter that announces dependent keys: only its model key is posted.
    recorder.notifications.clear();
    element->setSize(Size(80, 40));
    EXPECT_EQ(announcements(recorder), (QStringList{"Will size", "Did size"}));
    // The element was given a bare pointer, so the observer is taken off before the local
    // shared_ptr releases it.
    element->removeObserver(observer.get(), StyleFillOpacity);
}

TEST_F(ElementAnnouncementTest, ModelPropertiesAreStyleKeysUndoablePropertiesAndPictureKeys)
{
    // An empty style answers no keys, so whatever counts as a model property here does so without
    // the style's help.
    auto bare = std::make_shared<Element>(Size(10, 10), std::make_shared<StyleDef>());
    const struct {
        QString key;
        bool model;
    } cases[] = {
        {QStringLiteral("transactionName"), false},   // undoable, but never announced
        {QStringLiteral("transactionLevel"), true},
        {QStringLiteral("center"), true},
        {QStringLiteral("size"), true},
        {QStringLiteral("angle"), true},
        {QStringLiteral("styleDef"), true},
        {QStringLiteral("page"), true},
        {QStringLiteral("width"), false},             // announced with "size"
        {QStringLiteral("extentX"), false},
        {QStringLiteral("virgin"), false},
        {QStringLiteral("elements"), false},
        {StyleTextureImageID, true},                  // even though the bare style holds none
        {StyleFillImageID, true},
        {StyleFillOpacity, false},                    // the bare style has no fill
        {QStringLiteral("fill_bogus"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bare->keyIsModelProperty(c.key), c.model) << c.key.toStdString();
    // The same key was refused for the bare element above; the difference is that this element's
    // default Shape style has a fill.
    EXPECT_TRUE(element->keyIsModelProperty(StyleFillOpacity)) << "a key the style answers";
    EXPECT_TRUE(element->keyIsModelProperty(StyleShadowXOffset));

    // Without a page nothing would be posted and the silent setters below would prove nothing. It
    // is set before the recorder exists, so that "page" stays out of the list.
    bare->setPage(page);
    NotificationRecorder recorder(ElementNames);
    bare->setTransactionName(QStringLiteral("Move"));
    EXPECT_TRUE(recorder.notifications.isEmpty()) << "a transaction's name is never posted";
    bare->setTransactionLevel(1);
    bare->setValueForKey(Value(QStringLiteral("paper")), StyleTextureImageID);
    bare->setValueForKey(Value(0.5f), StyleFillOpacity);   // an override, but no key of the bare style
    bare->setVirgin(false);
    // Five setters ran and only two left a pair: the transaction name, the fill opacity and the
    // virgin flag post nothing.
    EXPECT_EQ(announcements(recorder),
              (QStringList{"Will transactionLevel", "Did transactionLevel", "Will texture_imageID", "Did texture_imageID"}));
}

TEST_F(ElementAnnouncementTest, ElementsOffAPageAnnounceOnlyToTheirObservers)
{
    auto loose = std::make_shared<Element>(Size(10, 10), style);
    auto observer = std::make_shared<ChangeRecorder>();
    loose->addObserver(observer.get(), StyleFillOpacity, KeyValueObservingOptionNew, nullptr);
    NotificationRecorder recorder(ElementNames);
    loose->setFloatValue(0.5f, StyleFillOpacity);
    // The element was never given a page, so even a key its style answers is not posted, while the
    // observer below still gets the new value.
    EXPECT_TRUE(recorder.notifications.isEmpty());
    ASSERT_EQ(observer->changes.size(), 1u);
    EXPECT_EQ(observer->changes[0].change.newValue, Value(0.5f));
    // A change that was not posted must leave no open count either, or a later change of the key
    // would look nested and stay silent.
    EXPECT_EQ(loose->openChangeCountForKey(StyleFillOpacity), 0);
    loose->removeObserver(observer.get(), StyleFillOpacity);
}

TEST_F(ElementAnnouncementTest, AChangeThatMovesTheElementOffItsPageStillCloses)
{
    NotificationRecorder recorder(ElementNames);
    // The will goes out while the element is still on the page. By the time of the did the page is
    // gone, and it has to be posted all the same to close the pair.
    element->setPage(nullptr);
    EXPECT_EQ(announcements(recorder), (QStringList{"Will page", "Did page"}));
    EXPECT_EQ(element->openChangeCountForKey(u"page"), 0) << "no count left open";

    // Coming onto a page: the will found no page, the did is unmatched and posted alone.
    recorder.notifications.clear();
    element->setPage(page);
    EXPECT_EQ(announcements(recorder), QStringList{"Did page"});
    recorder.notifications.clear();
    // An ordinary pair again, which shows that the lone did before it left nothing behind for
    // later changes.
    element->setCenter(Point(1, 2));
    EXPECT_EQ(announcements(recorder), (QStringList{"Will center", "Did center"}));

    recorder.notifications.clear();
    element->didChangeValueForKey(u"center");
    EXPECT_EQ(announcements(recorder), QStringList{"Did center"}) << "an unmatched did-change is still posted";
    // The unmatched did must not take the count below zero, or the next will would not be seen as
    // the first.
    EXPECT_EQ(element->openChangeCountForKey(u"center"), 0);
}

TEST_F(ElementAnnouncementTest, StyleChangesArePostedWithoutDetails)
{
    NotificationRecorder recorder(ElementNames);
    // A style change names no single key, so it comes as one did-change with empty user info and
    // no will before it.
    element->styleChanged();
    ASSERT_EQ(recorder.notifications.size(), 1);
    EXPECT_EQ(recorder.notifications[0].name(), ElementChangedNotification);
    EXPECT_TRUE(recorder.notifications[0].userInfo().isEmpty());

    recorder.notifications.clear();
    element->postNotificationName(QStringLiteral("Custom"), Value(QStringLiteral("x")));
    // Posted by name alone, without a value, so its user info is expected to be empty as well.
    element->postNotificationName(ElementWillChangeNotification);
    ASSERT_EQ(recorder.notifications.size(), 1) << "only the recorded names";
    EXPECT_TRUE(recorder.notifications[0].userInfo().isEmpty());
}
