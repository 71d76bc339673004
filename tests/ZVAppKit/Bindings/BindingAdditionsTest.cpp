// Pushing a control's value back through its binding, and unbinding a view tree
// before its window goes.

#include "InspectorFixtures.h"

#include <ZVAppKit/Additions/NSObject+AppKitAdditions.h>
#include <ZVAppKit/Additions/NSView+ZVAdditions.h>
#include <ZVAppKit/Colors/ZVColorView.h>
#include <ZVAppKit/Colors/ZVColorViewDelegate.h>
#include <ZVAppKit/Offsets/ZVXYOffsetView.h>

#include <Platform/UI/Bindings/BindingNames.h>
#include <Platform/UI/Bindings/ValueTransformer.h>
#include <Platform/UI/Controls/Button.h>

#include <QTabWidget>

#include <gtest/gtest.h>

using namespace platform;
using tftest::FillSettings;

namespace {

// Doubles on the way to the view, halves on the way back.
class Doubler : public ValueTransformer {
public:
    Value transformedValue(const Value& v) const override { return Value(v.toDouble() * 2); }
    Value reverseTransformedValue(const Value& v) const override { return Value(v.toDouble() / 2); }
};

// Gives the grid a delegate that is not null, so that the test can see it being cleared.
class NoColors : public ZVColorViewDelegate {
public:
    void colorView(ZVColorView&, const Color&) override {}
    void colorViewDidMouseUp(ZVColorView&) override {}
    std::optional<Color> selectedColorForColorView(ZVColorView&) override { return std::nullopt; }
};

}  // namespace

TEST(NotifyBoundObject, WritesOnlyAChangedValueThroughTheTransformer)
{
    auto model = std::make_shared<FillSettings>();
    model->setShadowX(4);
    // Cleared after the set-up, so that the counter shows only writes that come through the
    // binding.
    model->writes = 0;
    ZVXYOffsetView view;
    EXPECT_FALSE(ZVAppKit::notifyBoundObjectForKey(view, QStringLiteral("xOffsetValue")));   // not bound

    view.bind(QStringLiteral("xOffsetValue"), model, QStringLiteral("shadowX"),
              {{NSValueTransformerBindingOption, Value(std::make_shared<Doubler>())}});
    // Binding alone brings the model's value into the view: 4 doubled is 8.
    EXPECT_EQ(view.xOffsetValue(), 8);
    // The view's 8 halves to 4, which the model already holds, so the call reports false and the
    // write counter stays at 0.
    EXPECT_FALSE(ZVAppKit::notifyBoundObjectForKey(view, QStringLiteral("xOffsetValue")));
    EXPECT_EQ(model->writes, 0);
    // Now the value differs: 3 halves to 1.5, the call reports true and the model takes it.
    view.setXOffsetValue(3);
    EXPECT_TRUE(ZVAppKit::notifyBoundObjectForKey(view, QStringLiteral("xOffsetValue")));
    EXPECT_EQ(model->shadowX(), 1.5);
    EXPECT_EQ(ZVAppKit::propertyKeyForBindingKey(view, QStringLiteral("xOffsetValue")), QStringLiteral("xOffsetValue"));
}

TEST(RemoveSubviewBindings, DisconnectsTheWholeTree)
{
    auto model = std::make_shared<FillSettings>();
    QWidget root;
    auto* tabs = new QTabWidget(&root);
    // Created without a parent because addTab hands the pages to the tab widget, which destroys
    // them along with root.
    auto* shown = new ZVXYOffsetView();
    auto* hidden = new ZVXYOffsetView();
    tabs->addTab(shown, QStringLiteral("Shown"));
    tabs->addTab(hidden, QStringLiteral("Hidden"));
    auto* button = new Button(&root);
    // The owner and the delegate below are locals declared after root, so they are destroyed
    // before it. The button and the grid would then hold dangling pointers if the call under test
    // did not clear them.
    Responder owner;
    button->setTarget(&owner);
    NoColors delegate;
    auto* grid = new ZVColorView(&root);
    grid->setDelegate(&delegate);
    // Both pages are bound, although only the first is the current tab: the clean-up has to reach
    // views that are not on screen as well.
    for (ZVXYOffsetView* v : {shown, hidden}) {
        v->bind(QStringLiteral("xOffsetValue"), model, QStringLiteral("shadowX"));
        v->bind(QStringLiteral("isEnabled"), model, QStringLiteral("shadowEnabled"));
    }

    // One call on the root has to cover three kinds of link: bindings two levels or more down, a
    // button's target and a colour grid's delegate.
    ZVAppKit::removeSubviewBindings(root);
    for (ZVXYOffsetView* v : {shown, hidden})
        EXPECT_TRUE(v->keyValueObject().boundBindings().isEmpty());
    EXPECT_EQ(button->target(), nullptr);
    EXPECT_EQ(grid->delegate(), nullptr);
    model->setShadowX(9);   // nobody is told any more
    // The view stays at 0 instead of taking the 9 just set, which shows that the model no longer
    // reaches it.
    EXPECT_EQ(shown->xOffsetValue(), 0);
}
