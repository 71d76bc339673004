/*
 * Checks how an element combines its own overrides with the values of a style that it shares with
 * other elements. Writes go through setValueForKey or its typed forms, which keep an override only
 * while it differs from the style; reads try the override first and then the style. Around this
 * the tests follow the hooks and change notifications that a write sets off, the ways of switching
 * styles or folding overrides back, and the pictures, copies and documents that carry overrides.
 * The fixture offers a small style and an element that logs its hooks. Recorders are local
 * objects, so each test removes them from the element before it ends.
 */
#include <tests/support/LogCapture.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Graphics/Color.h>

using namespace platform;

namespace {

// An element that records the style hooks it is sent.
class HookedElement : public Element {
public:
    using Element::Element;
    std::shared_ptr<Object> copy() const override { return copyElement(*this); }
    // The will and changed hooks just log and do not call Element. The two setters below have to
    // forward, because the value is stored there and the routing test looks for the override
    // afterwards.
    void fontStyleWillChangeForKey(const QString& key) override { calls << "fontWill " + key; }
    void fontStyleChangedForKey(const QString& key) override { calls << "fontChanged " + key; }
    void textStyleWillChangeForKey(const QString& key) override { calls << "textWill " + key; }
    void textStyleChangedForKey(const QString& key) override { calls << "textChanged " + key; }
    void _setValueForFontKey(const Value& value, QStringView key) override
    {
        // Logged before forwarding, so the list shows the order in which the calls were entered.
        calls << "fontSetter " + key.toString();
        Element::_setValueForFontKey(value, key);
    }
    void _setValueForTextKey(const Value& value, QStringView key) override
    {
        calls << "textSetter " + key.toString();
        Element::_setValueForTextKey(value, key);
    }
    // The list grows over the element's whole life, so a test clears it right before the write it
    // is interested in.
    QStringList calls;
};

class ElementStyleTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // A bare style and not a default one: it holds the four values set below and no others, so
        // the tests can rely on shadow or font keys being absent.
        style = std::make_shared<StyleDef>();
        style->setName(QStringLiteral("Plain"));
        style->changeFloatValue(1.0f, StyleFillOpacity);
        style->changeIntValue(1, StyleStrokeOutlineCount);
        style->changeValue(Color::blackColor().toValue(), StyleStrokeColor);
        style->changeFloatValue(2.0f, StyleTextMargin);
        element = std::make_shared<HookedElement>(Size(100, 50), style);
    }

    // Both values are requested because the tests check what a change replaced as well as what it
    // brought.
    static constexpr KeyValueObservingOptions OldNew = KeyValueObservingOptionOld | KeyValueObservingOptionNew;
    std::shared_ptr<StyleDef> style;
    std::shared_ptr<HookedElement> element;
};

}  // namespace

TEST_F(ElementStyleTest, AnOverrideExistsOnlyWhileItDiffersFromTheStyle)
{
    // The steps run in order on one element, each starting from the state the last one left.
    // Writing 0.5 creates an override, and writing the style's 1.0 removes it again, even as a
    // double, since numbers compare by value. Writing nothing, or the null placeholder, also
    // removes it.
    const struct {
        const char* what;
        Value written;
        bool overridden;
        Value read;
    } steps[] = {
        {"the style's own value", Value(1.0f), false, Value(1.0f)},
        {"another value", Value(0.5f), true, Value(0.5f)},
        {"the style's value again, as a double", Value(1.0), false, Value(1.0f)},
        {"another value again", Value(0.25f), true, Value(0.25f)},
        {"none", Value(), false, Value(1.0f)},
        {"the null placeholder", Value::null(), false, Value(1.0f)},
    };
    for (const auto& step : steps) {
        element->setValueForKey(step.written, StyleFillOpacity);
        EXPECT_EQ(element->hasOverrideForKey(StyleFillOpacity), step.overridden) << step.what;
        EXPECT_EQ(element->valueForKey(StyleFillOpacity), step.read) << step.what;
        EXPECT_EQ(element->hasStyleOverrides(), step.overridden) << step.what;
    }
}

TEST_F(ElementStyleTest, ReadsResolveTheOverrideThenTheStyleThenThePseudoKeys)
{
    element->setFloatValue(0.5f, StyleFillOpacity);
    EXPECT_EQ(element->valueForKey(StyleFillOpacity), Value(0.5f));           // override
    EXPECT_EQ(element->valueForKey(StyleStrokeOutlineCount), Value(1));       // style
    // These keys are stored nowhere. The style has a stroke colour and an outline count but no
    // shadow value, so the answer is true for stroke and false for shadow.
    EXPECT_EQ(element->valueForKey(u"stroke_valid"), Value(true));            // the style's fragment
    EXPECT_EQ(element->valueForKey(u"shadow_valid"), Value(false));
    EXPECT_TRUE(element->valueForKey(StyleShadowColor).isNil());              // nobody holds it
    // Where neither the override nor the style has a value, the plain read gives nil and the typed
    // one gives zero.
    EXPECT_EQ(element->floatValueForKey(StyleShadowBlurRadius), 0.0f);
    EXPECT_EQ(element->valueForKey(u"angle"), Value(0.0f)) << "properties answer first";

    auto panel = std::make_shared<Panel>(Size(10, 10), style);
    // A class key answers true for the element's own class and for its base. A name that is no
    // class, or a class the element does not derive from, gives false and not nil.
    const struct {
        std::shared_ptr<Element> element;
        const char16_t* key;
        bool answer;
    } kinds[] = {
        {panel, u"isKindOfPanel", true},
        {panel, u"isKindOfElement", true},
        {element, u"isKindOfPanel", false},
        {element, u"isKindOfElement", true},
        {panel, u"isKindOfBalloonThatIsNot", false},
        {panel, u"isKindOfStyleDef", false},
    };
    for (const auto& k : kinds) {
        const Value v = k.element->valueForKey(k.key);
        EXPECT_EQ(v, Value(k.answer)) << QStringView(k.key).toString().toStdString();
        // Comparing values may not tell a boolean from a number, so the kind is checked
        // separately.
        EXPECT_TRUE(v.isBoolean());
    }
}

TEST_F(ElementStyleTest, WritesKeepTheirNumberKinds)
{
    element->setIntValue(3, StyleStrokeOutlineCount);
    element->setFloatValue(0.5f, StyleFillOpacity);
    element->setBoolValue(true, StyleShadowEnabled);
    // Equality ignores the kind of a number, as the double 1.0 matching the style's float showed,
    // so the type codes are what prove that each setter stored its own kind.
    EXPECT_EQ(element->styleOverrides().value(StyleStrokeOutlineCount).typeCode(), 'i');
    EXPECT_EQ(element->styleOverrides().value(StyleFillOpacity).typeCode(), 'f');
    EXPECT_TRUE(element->styleOverrides().value(StyleShadowEnabled).isBoolean());
    EXPECT_EQ(element->intValueForKey(StyleStrokeOutlineCount), 3);
    EXPECT_TRUE(element->boolValueForKey(StyleShadowEnabled));
}

TEST_F(ElementStyleTest, WritesAreRoutedByFragment)
{
    // The key's fragment picks the hooks around the write. A font key gets the font pair; the text
    // margin gets the text pair but is still stored through the font setter. A fill key calls none
    // of them and is simply stored.
    const struct {
        const QString key;
        QStringList calls;
    } cases[] = {
        {StyleFontUnderlined, {"fontWill font_underlined", "fontSetter font_underlined", "fontChanged font_underlined"}},
        {StyleTextMargin, {"textWill text_margin", "fontSetter text_margin", "textChanged text_margin"}},
        {StyleFillOpacity, {}},
    };
    for (const auto& c : cases) {
        element->calls.clear();
        // 0.75 differs from the style's margin of 2 and opacity of 1, and the style has no
        // underline value, so each write must leave an override behind.
        element->setValueForKey(Value(0.75f), c.key);
        EXPECT_EQ(element->calls, c.calls) << c.key.toStdString();
        EXPECT_TRUE(element->hasOverrideForKey(c.key)) << c.key.toStdString();
    }

    // A key of no fragment is not stored, and says so.
    tftest::ZVLoggingLevelScope level(3);
    tftest::LogCapture log;
    element->setValueForKey(Value(1), u"nofragment");
    EXPECT_FALSE(element->hasOverrideForKey(u"nofragment"));
    EXPECT_EQ(log.count(QStringLiteral("unknown nofragment key from unknown fragment")), 1);
}

TEST_F(ElementStyleTest, WritesAreAnnouncedWithTheResolvedValues)
{
    auto observer = std::make_shared<modeltest::ChangeRecorder>();
    element->addObserver(observer.get(), StyleFillOpacity, OldNew, nullptr);
    // Nothing is written under this key. It depends on the fill's picture ID, and a write to that
    // ID further down has to announce it too.
    element->addObserver(observer.get(), u"fillImagePath", OldNew, nullptr);
    element->setValueForKey(Value(0.5f), StyleFillOpacity);
    element->setValueForKey(Value(1.0f), StyleFillOpacity);
    ASSERT_EQ(observer->changes.size(), 2u);
    // There was no override before the first write, and yet the old value is the style's 1.0 and
    // not nil: observers are told what a read would have given. In the same way the second write,
    // which removes the override, is announced as 1.0.
    EXPECT_EQ(observer->changes[0].change.oldValue, Value(1.0f));
    EXPECT_EQ(observer->changes[0].change.newValue, Value(0.5f));
    EXPECT_EQ(observer->changes[1].change.newValue, Value(1.0f));

    element->setValueForKey(Value("x"), StyleFillImageID);
    EXPECT_EQ(observer->keyPaths().last(), QStringLiteral("fillImagePath"));
    element->removeObserver(observer.get(), StyleFillOpacity);
    element->removeObserver(observer.get(), u"fillImagePath");
}

TEST_F(ElementStyleTest, ApplyingAStyleWritesEachOverrideThenSwitches)
{
    element->setFloatValue(0.5f, StyleFillOpacity);
    element->setIntValue(4, StyleStrokeOutlineCount);
    // The new style is a copy that differs in opacity alone, so one override meets a changed
    // value, 0.8, and the other meets the same count of 1 as before.
    auto next = copyOf(*style);
    next->changeFloatValue(0.8f, StyleFillOpacity);

    auto observer = std::make_shared<modeltest::ChangeRecorder>();
    element->addObserver(observer.get(), StyleFillOpacity, OldNew, nullptr);
    element->addObserver(observer.get(), StyleStrokeOutlineCount, OldNew, nullptr);
    element->calls.clear();
    element->applyNewStyle(next);

    EXPECT_EQ(element->styleDef(), next);
    EXPECT_FALSE(element->hasStyleOverrides());
    EXPECT_EQ(element->valueForKey(StyleFillOpacity), Value(0.8f));
    EXPECT_EQ(element->valueForKey(StyleStrokeOutlineCount), Value(1));
    // Each override is one observed write (then the switch announces the style's keys).
    ASSERT_GE(observer->changes.size(), 2u);
    // The overrides are written to the new style's values while the element still has them, so an
    // observer sees 0.5 become 0.8 and the count of 4 become 1. The switch that follows may add
    // further changes, which is why at least two are asked for.
    EXPECT_EQ(observer->changes[0].keyPath, StyleFillOpacity);
    EXPECT_EQ(observer->changes[0].change.oldValue, Value(0.5f));
    EXPECT_EQ(observer->changes[0].change.newValue, Value(0.8f));
    EXPECT_EQ(observer->changes[1].keyPath, StyleStrokeOutlineCount);
    EXPECT_EQ(observer->changes[1].change.newValue, Value(1));
    // The text hooks come first and last, so everything else that was recorded while applying the
    // style lies between them.
    EXPECT_EQ(element->calls.first(), QStringLiteral("textWill "));
    EXPECT_EQ(element->calls.last(), QStringLiteral("textChanged "));
    element->removeObserver(observer.get(), StyleFillOpacity);
    element->removeObserver(observer.get(), StyleStrokeOutlineCount);
}

TEST_F(ElementStyleTest, SwitchingStylesKeepsOrDropsOverrides)
{
    // The copy has the same opacity of 1, so an override of 0.5 differs from both styles and is
    // never dropped merely for being equal.
    auto other = copyOf(*style);
    other->setName(QStringLiteral("Other"));
    element->setFloatValue(0.5f, StyleFillOpacity);

    element->adaptToStyle(other);
    EXPECT_EQ(element->styleDef(), other);
    EXPECT_TRUE(element->hasOverrideForKey(StyleFillOpacity)) << "adapting keeps overrides";

    element->switchToStyle(style);
    EXPECT_EQ(element->styleDef(), style);
    EXPECT_TRUE(element->hasOverrideForKey(StyleFillOpacity));

    element->revertToStyle();
    EXPECT_FALSE(element->hasStyleOverrides());
    EXPECT_EQ(element->valueForKey(StyleFillOpacity), Value(1.0f));

    // Reverting has just removed the override, so it is set again to give applyNewStyle something
    // to drop.
    element->setFloatValue(0.5f, StyleFillOpacity);
    element->applyNewStyle(other);
    EXPECT_FALSE(element->hasStyleOverrides()) << "applying drops them";
}

TEST_F(ElementStyleTest, SettingTheStyleAnnouncesTheKeysOfBothStyles)
{
    // The two styles share no key: the old one has opacity but no blur radius, and the new one has
    // the reverse. Hearing both means that the keys of the old and the new style are announced.
    auto other = std::make_shared<StyleDef>();
    other->changeFloatValue(3.0f, StyleShadowBlurRadius);
    auto observer = std::make_shared<modeltest::ChangeRecorder>();
    for (const QString& key : {StyleFillOpacity, StyleShadowBlurRadius, QStringLiteral("styleDef")})
        element->addObserver(observer.get(), key, OldNew, nullptr);
    element->setStyleDef(other);
    QStringList heard = observer->keyPaths();
    // The order of the announcements is left open, so both lists are compared sorted.
    heard.sort();
    EXPECT_EQ(heard, (QStringList{StyleFillOpacity, StyleShadowBlurRadius, QStringLiteral("styleDef")}));
    for (const auto& c : observer->changes) {
        if (c.keyPath == StyleFillOpacity) {
            EXPECT_EQ(c.change.oldValue, Value(1.0f));
            // The new style has no opacity and there is no override, so the value goes from 1 to
            // nil.
            EXPECT_TRUE(c.change.newValue.isNil());
        }
    }
    observer->changes.clear();
    // This time the same observers hear nothing, not even for styleDef. A caller that needs
    // observers to follow the change has to use setStyleDef.
    element->switchToStyle(style);
    EXPECT_TRUE(observer->changes.empty()) << "switching is silent";
    for (const QString& key : {StyleFillOpacity, StyleShadowBlurRadius, QStringLiteral("styleDef")})
        element->removeObserver(observer.get(), key);
}

TEST_F(ElementStyleTest, OverridesFoldIntoTheStyleOrAreDroppedOnceEqual)
{
    // A second element on the same style shows the effect of folding: the override moves into the
    // shared style, so the value changes for elements that were never touched.
    auto second = std::make_shared<Element>(Size(10, 10), style);
    element->setFloatValue(0.5f, StyleFillOpacity);
    element->updateStyleFromOverrides();
    EXPECT_FALSE(element->hasStyleOverrides());
    EXPECT_EQ(style->valueForKey(StyleFillOpacity), Value(0.5f));
    EXPECT_EQ(second->valueForKey(StyleFillOpacity), Value(0.5f)) << "every element of the style sees it";

    element->setFloatValue(0.25f, StyleFillOpacity);
    element->setIntValue(5, StyleStrokeOutlineCount);
    // Changing the style does not clean up its elements. The override now equals the style but
    // stays until an update looks at its key.
    style->changeFloatValue(0.25f, StyleFillOpacity);   // the style catches up with the override
    // Naming the count's key leaves the opacity alone, and the count itself stays because 5 still
    // differs from the style's 1.
    element->updateOverrideForKey(StyleStrokeOutlineCount);
    EXPECT_TRUE(element->hasOverrideForKey(StyleFillOpacity));
    // Without a key every override is compared, and those equal to the style are dropped: opacity
    // goes and the count stays.
    element->updateOverrides();
    EXPECT_FALSE(element->hasOverrideForKey(StyleFillOpacity));
    EXPECT_TRUE(element->hasOverrideForKey(StyleStrokeOutlineCount));
    style->changeIntValue(5, StyleStrokeOutlineCount);
    // A null key still clears the override that is left, now that the style's count is 5 too.
    element->updateOverrideForKey(QString());
    EXPECT_FALSE(element->hasStyleOverrides());
}

TEST_F(ElementStyleTest, ANewStyleFromOverridesHoldsTheResolvedValuesOfTheRequiredFragments)
{
    auto comic = Dodud::newDodud();
    auto panelStyle = comic->stylesheet()->styleWithName(StyleNameDefault, QStringLiteral("Panel"));
    ASSERT_TRUE(panelStyle);
    auto panel = std::make_shared<Panel>(Size(100, 100), panelStyle);
    // Without a comic there is nothing to make the style from, so the result is null and callers
    // have to check for it.
    EXPECT_EQ(panel->newStyleFromOverrides(), nullptr) << "no comic, no style";
    panel->setDodud(comic);
    panel->setFloatValue(0.5f, StyleFillOpacity);
    panel->setFloatValue(3.0f, StyleStrokeWidth);

    auto made = panel->newStyleFromOverrides();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), QStringLiteral("UserStyle0000"));
    EXPECT_EQ(made->valueForKey(StyleFillOpacity), Value(0.5f));
    EXPECT_EQ(made->valueForKey(StyleStrokeWidth), Value(3.0f));
    // Not overridden, so this value is taken from the panel's present style. The new style is
    // complete for the required fragments and does not depend on the old one.
    EXPECT_EQ(made->valueForKey(StyleShadowOpacity), panelStyle->valueForKey(StyleShadowOpacity));
    EXPECT_TRUE(made->valueForKey(StyleFontFont).isNil()) << "a panel requires no font";
    EXPECT_EQ(panel->styleDef(), panelStyle) << "the element is not changed";
    EXPECT_TRUE(panel->hasStyleOverrides());
    // Making the style has no side effects. Adding it to the stylesheet and applying it to the
    // element are separate steps for the caller.
    EXPECT_FALSE(comic->stylesheet()->hasStyle(*made)) << "nor is the style added";
}

TEST_F(ElementStyleTest, StylesFollowAReplacedStylesheetByNameAndType)
{
    auto sheet = Stylesheet::defaultStylesheetForTypes({QStringLiteral("Panel"), QStringLiteral("Element")});
    // The panel's style comes from outside the sheet. It is matched by its name and the element's
    // type, and the panel ends up with the sheet's own object.
    auto panel = std::make_shared<Panel>(Size(10, 10), Stylesheet::defaultStyleForType(QStringLiteral("Panel")));
    auto lost = std::make_shared<StyleDef>();
    lost->setName(QStringLiteral("Nowhere"));
    auto child = std::make_shared<Element>(Size(1, 1), lost);
    // The child is updated through its parent, in the same call.
    panel->addElement(child);
    panel->updateStyleUsingStylesheet(*sheet);
    EXPECT_EQ(panel->styleDef(), sheet->styleWithName(StyleNameDefault, QStringLiteral("Panel")));
    EXPECT_EQ(child->styleDef(), lost) << "a style the stylesheet lacks is kept";
    EXPECT_EQ(panel->styleType(), QStringLiteral("Panel"));
    EXPECT_EQ(child->styleType(), QStringLiteral("Element"));
}

TEST_F(ElementStyleTest, PicturesAreFollowedThroughResolvedValues)
{
    // These handles have no store. They carry just an ID, as a stand-alone picture reference, and
    // get tied to real pictures by the reconnect below.
    auto fill = std::make_shared<ImageHandle>(nullptr, QStringLiteral("fill"));
    auto texture = std::make_shared<ImageHandle>(nullptr, QStringLiteral("texture"));
    style->changeValue(Value(fill), StyleFillImageID);
    auto child = std::make_shared<Element>(Size(1, 1), style);
    child->setValueForKey(Value(texture), StyleTextureImageID);
    element->addElement(child);

    const auto handles = element->imageHandles();
    // Repeated pictures are not merged. The fill sits in the style that both elements use, so it
    // is listed once for each, and a caller that needs distinct handles has to filter them.
    ASSERT_EQ(handles.size(), 3u);
    EXPECT_EQ(handles[0], fill) << "the child's, from its style";
    EXPECT_EQ(handles[1], texture);
    EXPECT_EQ(handles[2], fill) << "then the element's own";
    EXPECT_TRUE(element->isUsingImage(*fill));
    EXPECT_FALSE(element->isUsingImage(*texture)) << "the texture picture does not count";

    // Reconnecting binds the overrides' pictures to the comic's store.
    auto store = std::make_shared<modeltest::TestImageManager>();
    // The store's handles have the same IDs but are other objects, so the pointer checks below
    // show that the old ones were replaced and not just filled in.
    auto ownTexture = store->addImage(QStringLiteral("texture"), QStringLiteral("/t.png"));
    auto ownFill = store->addImage(QStringLiteral("fill"), QStringLiteral("/f.png"));
    auto comic = std::make_shared<Dodud>();
    comic->setImageManager(store);
    element->reconnectImagesFromDodud(*comic);
    EXPECT_EQ(child->styleOverrides().value(StyleTextureImageID).toObject(), ownTexture);
    // The handle in the shared style is replaced as well, not just the one in the child's
    // overrides.
    EXPECT_EQ(style->valueForKey(StyleFillImageID).toObject(), ownFill);
    EXPECT_TRUE(ownTexture->isUsed());
}

TEST_F(ElementStyleTest, NoneWrittenToAScalarPropertyWritesItsZero)
{
    // A non-zero angle first, so that the zero is really written. For a style key the same nil
    // would remove an override, but a property has no style value to fall back on.
    element->setAngle(30);
    element->setValueForKey(Value(), u"angle");
    EXPECT_EQ(element->angle(), 0.0f);
    element->setValueForKey(Value::null(), u"center");
    EXPECT_EQ(element->center(), Point(0, 0));
    element->setValueForKey(Value(), u"locked");
    EXPECT_FALSE(element->locked());
}

TEST_F(ElementStyleTest, ACopyHasCopiesOfItsOverrideValues)
{
    auto gradient = ZVGradient::gradientWithSingleColor(Color::redColor());
    element->setValueForKey(Value(gradient), StyleFillGradient);
    element->setFloatValue(0.5f, StyleFillOpacity);
    auto copy = copyOf(*element);
    // The style itself stays shared, while the override values are duplicated. Editing the copy's
    // gradient then leaves the original's alone, although the two sets of overrides compare equal.
    EXPECT_EQ(copy->styleDef(), style);
    EXPECT_EQ(copy->styleOverrides(), element->styleOverrides());
    EXPECT_NE(copy->styleOverrides().value(StyleFillGradient).toObject(), gradient) << "another gradient object";
    EXPECT_EQ(copy->styleOverrides().value(StyleFillOpacity).typeCode(), 'f');
}

TEST_F(ElementStyleTest, OverridesOfEveryKindSurviveARoundTrip)
{
    // The page gets one override of each kind: gradient, colour, integer, float and boolean. Each
    // differs from the style or is missing there, as the count of 3 against 1 shows, so none is
    // dropped before writing.
    auto page = std::make_shared<Page>(Size(200, 300), style);
    page->setValueForKey(Value(ZVGradient::gradientWithColorsAndLocations({{Color::redColor(), 0.0}, {Color::blueColor(), 1.0}})),
                         StyleFillGradient);
    page->setValueForKey(Color::colorWithCalibratedRed(0.5, 0.25, 1).toValue(), StyleStrokeColor);
    page->setIntValue(3, StyleStrokeOutlineCount);
    page->setFloatValue(0.5f, StyleFillOpacity);
    page->setBoolValue(true, StyleShadowEnabled);
    const QByteArray first = write(Value(page));
    auto back = read(first).objectAs<Page>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->styleOverrides(), page->styleOverrides());
    EXPECT_EQ(back->styleDef()->keys(), style->keys());
    // Byte equality also catches what comparing values would miss, such as a number that changed
    // its kind or keys written in another order.
    EXPECT_EQ(write(Value(back)), first);
}
