/*
 * Exercises a style as a keyed table of values with a name, an in-use mark and a cached list of
 * fragment names derived from the keys. Fixtures are filled with raw writes, which post nothing;
 * the notifying writes have a test of their own. Later tests write a style to XML and read it
 * back, then bind image handles to the store of a comic. Order matters around the fragment list:
 * once it has been asked for, later key writes do not extend it, so the bare styleFragments()
 * calls fix it at a chosen moment.
 */
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/StyleNotifications.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/Font.h>

using namespace platform;

namespace {

class StyleDefTest : public modeltest::ModelTest {
protected:
    // Values go in through changeValue, which takes the value before the key, the reverse of the
    // pairs here. Such writes post nothing and leave the fragment list unbuilt, so the first
    // request for it sees the keys of the whole list.
    static std::shared_ptr<StyleDef> style(const QString& name, std::initializer_list<std::pair<QString, Value>> values)
    {
        auto s = std::make_shared<StyleDef>();
        s->setName(name);
        for (const auto& [key, value] : values)
            s->changeValue(value, key);
        return s;
    }
};

}  // namespace

TEST_F(StyleDefTest, ACopySharesTheValueObjects)
{
    auto gradient = ZVGradient::gradientWithSingleColor(Color::redColor());
    auto source = style(QStringLiteral("Loud"), {{StyleFillGradient, Value(gradient)}, {StyleFillOpacity, Value(0.5f)}});
    // The mark is set and the fragment list built before copying, so that the source has both
    // kinds of private state which the copy must not take over.
    source->setInUse(true);
    source->styleFragments();

    auto copy = copyOf(*source);
    EXPECT_EQ(copy->name(), QStringLiteral("Loud"));
    EXPECT_EQ(copy->valueForKey(StyleFillGradient).toObject(), gradient) << "the very gradient object";
    EXPECT_FALSE(copy->inUse()) << "the mark is not copied";
    EXPECT_TRUE(copy->isEqualToStyleDef(*source));

    // The sharing goes as far as the value objects, not the table: replacing the copy's entry must
    // not reach the source.
    copy->changeValue(Value(ZVGradient::gradientWithSingleColor(Color::blueColor())), StyleFillGradient);
    EXPECT_EQ(source->valueForKey(StyleFillGradient).toObject(), gradient) << "the source keeps its entry";

    // The fragment cache is not copied: a copy builds its own from its keys.
    source->changeValue(Value(true), StyleShadowEnabled);
    // The source's list dates from the styleFragments() call above, when it had just fill keys, so
    // the shadow key comes too late for it. The fresh copy on the next line starts without a list
    // and finds the key.
    EXPECT_FALSE(source->includesFragmentNamed(QStringLiteral("shadow")));
    EXPECT_TRUE(copyOf(*source)->includesFragmentNamed(QStringLiteral("shadow")));
}

TEST_F(StyleDefTest, TheFragmentSetIsBuiltOnceAndGrowsOnlyByAddFragment)
{
    auto s = style(QStringLiteral("s"), {{StyleFillOpacity, Value(1.0f)}, {Style3DDepth, Value(0.25f)}});
    // This first request builds the list. 3D comes before fill although the fill key was written
    // first, so the order is not that of writing.
    EXPECT_EQ(s->styleFragments(), (QStringList{QStringLiteral("3D"), QStringLiteral("fill")}));
    s->changeValue(Color::blackColor().toValue(), StyleShadowColor);
    EXPECT_FALSE(s->includesFragmentNamed(QStringLiteral("shadow")));
    s->addFragment(QStringLiteral("shadow"));
    EXPECT_TRUE(s->includesFragmentNamed(QStringLiteral("shadow")));
    // Adding a name twice must leave one entry, so callers need not check for it beforehand.
    s->addFragment(QStringLiteral("shadow"));
    EXPECT_EQ(s->styleFragments().count(QStringLiteral("shadow")), 1);
}

TEST_F(StyleDefTest, ValidKeysTellWhetherAFragmentIsThere)
{
    auto withStroke = style(QStringLiteral("a"), {{StyleStrokeWidth, Value(2.0f)}});
    auto without = style(QStringLiteral("b"), {{StyleFillOpacity, Value(1.0f)}});
    // The answer is worked out from the fragments: the stroke width key brings in the stroke
    // fragment, hence true here, while the style with a fill key alone gives false. Nothing is
    // stored under the name, which is why keys() does not list it.
    EXPECT_EQ(withStroke->valueForKey(u"stroke_valid"), Value(true));
    EXPECT_TRUE(withStroke->valueForKey(u"stroke_valid").isBoolean());
    EXPECT_EQ(without->valueForKey(u"stroke_valid"), Value(false));
    EXPECT_FALSE(withStroke->keys().contains(QStringLiteral("stroke_valid")));
    EXPECT_TRUE(withStroke->boolValueForKey(u"stroke_valid"));
}

TEST_F(StyleDefTest, TypedReadsAndWritesKeepTheirNumberKinds)
{
    // Both families of writers, set and change, are run through int, float and bool, since either
    // could lose the number kind on its way into the table.
    auto s = std::make_shared<StyleDef>();
    s->setIntValue(3, StyleStrokeOutlineCount);
    s->setFloatValue(1.5f, StyleStrokeWidth);
    s->setBoolValue(true, StyleStrokeEnabled);
    s->changeIntValue(7, StyleFillType);
    s->changeFloatValue(0.25f, StyleFillOpacity);
    s->changeBoolValue(false, StyleFillEnabled);
    const struct {
        const QString& key;
        char code;
    } cases[] = {
        {StyleStrokeOutlineCount, 'i'}, {StyleStrokeWidth, 'f'}, {StyleStrokeEnabled, 'c'},
        {StyleFillType, 'i'}, {StyleFillOpacity, 'f'}, {StyleFillEnabled, 'c'},
    };
    // The codes are compared because equality of values would miss a change of kind: a width of
    // 1.5 stored as a double still equals 1.5f.
    for (const auto& c : cases)
        EXPECT_EQ(s->valueForKey(c.key).typeCode(), c.code) << c.key.toStdString();
    EXPECT_TRUE(s->valueForKey(StyleStrokeEnabled).isBoolean());
    EXPECT_EQ(s->intValueForKey(StyleStrokeOutlineCount), 3);
    EXPECT_EQ(s->floatValueForKey(StyleStrokeWidth), 1.5f);
    // A typed read cannot tell a missing key from a stored zero or false. Code that needs the
    // difference has to use valueForKey, which gives nil for a missing key.
    EXPECT_EQ(s->intValueForKey(StyleShadowXOffset), 0) << "absent reads as zero";
    EXPECT_FALSE(s->boolValueForKey(StyleShadowEnabled));
    EXPECT_TRUE(s->valueForKey(StyleShadowColor).isNil());
    EXPECT_EQ(Value(1.5f), Value(1.5)) << "numbers compare by value";
}

TEST_F(StyleDefTest, NotifiedWritesPostBothNotificationsAndReachObservers)
{
    auto s = style(QStringLiteral("s"), {{StyleFillOpacity, Value(1.0f)}});
    modeltest::NotificationRecorder posted({StyleValueWillChangeNotification, StyleValueChangedNotification});
    auto observer = std::make_shared<modeltest::ChangeRecorder>();
    s->addObserver(observer.get(), StyleFillOpacity, KeyValueObservingOptionOld | KeyValueObservingOptionNew, nullptr);
    s->addObserver(observer.get(), StyleShadowColor, KeyValueObservingOptionOld | KeyValueObservingOptionNew, nullptr);

    s->setValueForKey(Value(0.5f), StyleFillOpacity);
    ASSERT_EQ(posted.names(), (QStringList{StyleValueWillChangeNotification, StyleValueChangedNotification}));
    // Both notifications carry the same three entries, so a receiver of the first one already
    // learns the new value, 0.5, before the change is announced as done.
    for (const Notification& n : posted.notifications) {
        EXPECT_EQ(n.object(), s);
        EXPECT_EQ(n.userInfo().value(QStringLiteral("keyPath")), Value(StyleFillOpacity));
        EXPECT_EQ(n.userInfo().value(QStringLiteral("old")), Value(1.0f));
        EXPECT_EQ(n.userInfo().value(QStringLiteral("new")), Value(0.5f));
    }
    ASSERT_EQ(observer->changes.size(), 1u);
    EXPECT_EQ(observer->changes[0].change.oldValue, Value(1.0f));
    EXPECT_EQ(observer->changes[0].change.newValue, Value(0.5f));

    // Writing none to a key without value still posts both, with the null placeholder.
    posted.notifications.clear();
    s->setValueForKey(Value(), StyleShadowColor);
    ASSERT_EQ(posted.notifications.size(), 2);
    EXPECT_TRUE(posted.notifications[0].userInfo().value(QStringLiteral("old")).isNull());
    EXPECT_TRUE(posted.notifications[0].userInfo().value(QStringLiteral("new")).isNull());

    // Raw writes are neither posted nor observed.
    posted.notifications.clear();
    observer->changes.clear();
    s->changeValue(Value(0.1f), StyleFillOpacity);
    s->changeValue(Value(), StyleFillOpacity);
    EXPECT_TRUE(posted.notifications.isEmpty());
    EXPECT_TRUE(observer->changes.empty());
    EXPECT_FALSE(s->keys().contains(StyleFillOpacity)) << "none removes the key";
    // Observers are registered by raw pointer, and the recorder, declared after the style, is
    // destroyed before it. Both registrations are therefore taken back while the two objects still
    // exist.
    s->removeObserver(observer.get(), StyleFillOpacity);
    s->removeObserver(observer.get(), StyleShadowColor);
}

TEST_F(StyleDefTest, EqualityLooksOnlyAtTheReceiversKeys)
{
    auto small = style(QStringLiteral("s"), {{StyleFillOpacity, Value(1.0f)}});
    auto large = style(QStringLiteral("s"), {{StyleFillOpacity, Value(1.0)}, {StyleStrokeWidth, Value(2.0f)}});
    // The receiver's opacity is looked up in the argument, and the argument's extra stroke width
    // goes unnoticed. Asked the other way round, the stroke width has no counterpart and the
    // answer is false, so the comparison is not symmetric.
    EXPECT_TRUE(small->isEqualToStyleDef(*large)) << "1.0f equals 1.0 by value";
    EXPECT_FALSE(large->isEqualToStyleDef(*small));
    // With the opacity still matching, the new name alone must make the styles differ.
    large->setName(QStringLiteral("t"));
    EXPECT_FALSE(small->isEqualToStyleDef(*large));
    auto gradientA = style(QStringLiteral("g"), {{StyleFillGradient, Value(ZVGradient::gradientWithSingleColor(Color::redColor()))}});
    auto gradientB = style(QStringLiteral("g"), {{StyleFillGradient, Value(ZVGradient::gradientWithSingleColor(Color::redColor()))}});
    EXPECT_TRUE(gradientA->isEqualToStyleDef(*gradientB)) << "gradients compare by their stops";
}

TEST_F(StyleDefTest, TheDefaultStyleSortsFirst)
{
    auto a = style(QStringLiteral("Alpha"), {});
    auto b = style(QStringLiteral("Beta"), {});
    auto d1 = style(StyleNameDefault, {});
    auto d2 = style(StyleNameDefault, {});
    EXPECT_EQ(a->compare(*b), -1);
    EXPECT_EQ(b->compare(*a), 1);
    EXPECT_EQ(a->smartCompare(*a), 0);
    // By plain name order Alpha would come before default, so the -1 shows that the default style
    // is put first by a rule of its own.
    EXPECT_EQ(d1->smartCompare(*a), -1);
    EXPECT_EQ(a->smartCompare(*d1), 1);
    // Between two distinct default styles the receiver comes first, whichever one is asked, so
    // both calls give -1. A consistent order thus presumes one default in a list; comparing a
    // default with itself still gives 0.
    EXPECT_EQ(d1->smartCompare(*d2), -1);
    EXPECT_EQ(d2->smartCompare(*d1), -1);
    EXPECT_EQ(d1->smartCompare(*d1), 0);
}

TEST_F(StyleDefTest, TheDefaultStyleIsAlwaysInUseAndLocalised)
{
    auto d = style(StyleNameDefault, {});
    auto other = style(QStringLiteral("Shout"), {});
    // The name alone makes the default count as in use: no setInUse call precedes this, whereas
    // the other style needs one.
    EXPECT_TRUE(d->inUse());
    EXPECT_FALSE(other->inUse());
    other->setInUse(true);
    EXPECT_TRUE(other->inUse());
    EXPECT_EQ(d->localizedName(), QStringLiteral("Default"));
    EXPECT_EQ(other->localizedName(), QStringLiteral("Shout"));
    EXPECT_TRUE(d->description().contains(QStringLiteral("Default: _settings = ")));
}

TEST_F(StyleDefTest, EveryKindOfValueSurvivesARoundTrip)
{
    const Font font = Font::fontWithName(QStringLiteral("DejaVuSans"), 14);
    ASSERT_FALSE(font.isNull());
    // One entry for each kind the test covers: float, int, bool, colour, gradient, font, string
    // and image handle. The handle has no store because a decoded one has none either, which lets
    // the two compare equal.
    auto s = style(QStringLiteral("Every kind"),
                   {
                       {StyleFillOpacity, Value(0.75f)},
                       {StyleFillType, Value(std::int32_t(3))},
                       {StyleFillEnabled, Value(true)},
                       {StyleStrokeColor, Color::colorWithCalibratedRed(1, 0.5, 0.25).toValue()},
                       {StyleFillGradient, Value(ZVGradient::gradientWithColorsAndLocations(
                                               {{Color::whiteColor(), 0.0}, {Color::blackColor(), 1.0}}))},
                       {StyleFontFont, font.toValue()},
                       {StyleImageFilterID, Value(QStringLiteral("Pens/Ink"))},
                       {StyleFillImageID, Value(std::make_shared<ImageHandle>(nullptr, QStringLiteral("1F2E-A")))},
                   });
    const QByteArray first = write(Value(s));
    QList<ZVXMLUnarchiver::Warning> warnings;
    auto back = read(first, &warnings).objectAs<StyleDef>();
    ASSERT_TRUE(back);
    EXPECT_TRUE(warnings.isEmpty()) << warningTypes(warnings).join(u", ").toStdString();
    EXPECT_EQ(back->name(), s->name());
    EXPECT_EQ(back->keys(), s->keys());
    for (const QString& key : s->keys()) {
        EXPECT_EQ(back->valueForKey(key), s->valueForKey(key)) << key.toStdString();
        // Equality goes by numeric value, so 0.75f coming back as a double would pass the check
        // above; the type code catches it.
        if (s->valueForKey(key).isNumber()) {
            EXPECT_EQ(back->valueForKey(key).typeCode(), s->valueForKey(key).typeCode()) << key.toStdString();
        }
    }
    // Asked in both directions, because a single call would overlook keys which only the argument
    // has.
    EXPECT_TRUE(back->isEqualToStyleDef(*s) && s->isEqualToStyleDef(*back));
    // Writing the restored style must give the same bytes, which also covers differences that
    // equality does not see and needs a stable order of output.
    EXPECT_EQ(write(Value(back)), first);
}

TEST_F(StyleDefTest, AStyleWithDamagedFieldsIsDropped)
{
    // The opening tag is left unclosed here, so that each case can append its own fields and the
    // end tag.
    const QByteArray head = "<tf:StyleDef zva:oid=\"1\" xmlns:tf=\"http://www.zorvane.com/xml/tf\" "
                            "xmlns:zv=\"http://www.zorvane.com/xml/zv\" xmlns:zva=\"http://www.zorvane.com/xml/zva\">";
    // Both cases are well-formed XML with a field of the wrong kind: settings that hold a string,
    // and a name that holds a number.
    const QByteArray damaged[] = {
        head + "<tf:_settings><zv:string zva:string=\"x\"/></tf:_settings></tf:StyleDef>",
        head + "<tf:_name><zv:number zva:number=\"1\" zva:type=\"i\"/></tf:_name></tf:StyleDef>",
    };
    for (const QByteArray& body : damaged) {
        QList<ZVXMLUnarchiver::Warning> warnings;
        // A field of the wrong kind costs the whole object, which reads as nil with a warning, and
        // not just that field.
        EXPECT_TRUE(read(document(body), &warnings).isNil());
        EXPECT_TRUE(warningTypes(warnings).contains(QStringLiteral("Invalid object")));
    }
    // Missing fields are no damage: the style is still made, with a null name and no keys.
    auto empty = read(document(head + "</tf:StyleDef>")).objectAs<StyleDef>();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->name().isNull());
    EXPECT_TRUE(empty->keys().isEmpty());
}

TEST_F(StyleDefTest, ReconnectingBindsPicturesToTheComicsStore)
{
    auto store = std::make_shared<modeltest::TestImageManager>();
    auto own = store->addImage(QStringLiteral("photo"), QStringLiteral("/pictures/photo.jpg"));
    auto comic = std::make_shared<Dodud>();
    comic->setImageManager(store);

    // A decoded handle (no store) is replaced by the store's handle, silently.
    auto decoded = std::make_shared<ImageHandle>(nullptr, QStringLiteral("photo"));
    // The decoded handle shares the identifier photo with the store's own handle and is put under
    // two keys, so the lookup must succeed twice.
    auto s = style(QStringLiteral("s"), {{StyleFillImageID, Value(decoded)}, {StyleTextureImageID, Value(decoded)}});
    s->addFragment(QStringLiteral("texture"));
    modeltest::NotificationRecorder posted({StyleValueWillChangeNotification, StyleValueChangedNotification});
    s->reconnectImagesFromDodud(*comic);
    EXPECT_EQ(s->valueForKey(StyleFillImageID).toObject(), own);
    EXPECT_EQ(s->valueForKey(StyleTextureImageID).toObject(), own);
    EXPECT_TRUE(posted.notifications.isEmpty());
    EXPECT_TRUE(own->isUsed()) << "each picture found is used once more";
    // Fill and texture each added a use to the same handle. The count goes from two to one here,
    // and the second unuse() brings it to zero.
    own->unuse();
    EXPECT_TRUE(own->isUsed());
    own->unuse();
    EXPECT_FALSE(own->isUsed());

    // A fragment the style does not include is left alone.
    auto textureOnly = style(QStringLiteral("t"), {{StyleTextureImageID, Value(decoded)}});
    // Builds the list while the texture key is the sole one. The fill image written next therefore
    // belongs to no listed fragment, and its handle keeps its missing store.
    textureOnly->styleFragments();
    textureOnly->changeValue(Value(decoded), StyleFillImageID);
    textureOnly->reconnectImagesFromDodud(*comic);
    EXPECT_EQ(textureOnly->valueForKey(StyleFillImageID).toObject(), decoded);
    EXPECT_EQ(textureOnly->valueForKey(StyleTextureImageID).toObject(), own);

    // A shipped picture of this very store stays as it is.
    auto shipped = std::make_shared<ImageHandle>(store, QStringLiteral("Fills/Dots.png"));
    shipped->setIsBundledImage(true);
    auto withShipped = style(QStringLiteral("u"), {{StyleFillImageID, Value(shipped)}});
    withShipped->reconnectImagesFromDodud(*comic);
    EXPECT_EQ(withShipped->valueForKey(StyleFillImageID).toObject(), shipped);
    // Keeping the handle still counts as a use, just as replacing one does.
    EXPECT_TRUE(shipped->isUsed());
}
