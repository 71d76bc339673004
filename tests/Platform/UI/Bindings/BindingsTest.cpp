#include <Platform/UI/Bindings/Binding.h>
#include <Platform/UI/Bindings/BindingNames.h>
#include <Platform/UI/Bindings/BindingSelectionMarker.h>
#include <Platform/UI/Bindings/KeyValueHost.h>
#include <Platform/UI/Bindings/ObjectController.h>
#include <Platform/UI/Bindings/SelectionProxy.h>
#include <Platform/UI/Bindings/ValueTransformer.h>

#include <Platform/Core/KeyValueCoding.h>

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// A model object with two observable properties; it counts the writes that reach it.
class Swatch : public Object {
public:
    static const ClassInfo& staticClassInfo()
    {
        static const ClassInfo info = ClassBuilder<Swatch, Object>("Swatch")
            .property("opacity", &Swatch::opacity, &Swatch::setOpacity)
            .property("name", &Swatch::name, &Swatch::setName)
            .build();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity)
    {
        ++writes;
        changeValueForKey(u"opacity", [&] { m_opacity = opacity; });
    }
    QString name() const { return m_name; }
    void setName(const QString& name)
    {
        ++writes;
        changeValueForKey(u"name", [&] { m_name = name; });
    }

    int writes = 0;

private:
    double m_opacity = 1;
    QString m_name;
};

std::shared_ptr<Swatch> swatch(double opacity, const QString& name = {})
{
    auto s = std::make_shared<Swatch>();
    s->setOpacity(opacity);
    s->setName(name);
    s->writes = 0;
    return s;
}

// A bound "control": it records every value that arrives and can be observed.
class Knob : public KeyValueHost {
public:
    Value valueForKey(QStringView key) const override
    {
        if (key == u"value")
            return m_value;
        throw UndefinedKeyError("Knob", key.toString());
    }
    void setValueForKey(const Value& value, QStringView key) override
    {
        if (key != u"value")
            throw UndefinedKeyError("Knob", key.toString());
        received.push_back(value);
        changeValueForKey(u"value", [&] { m_value = value; });
    }
    QStringList exposedBindings() const override { return {QStringLiteral("value")}; }

    // The user turns the knob: the value goes back through the binding.
    bool turn(const Value& value)
    {
        changeValueForKey(u"value", [&] { m_value = value; });
        return keyValueObject().bindingNamed(QStringLiteral("value"))->pushValue(value);
    }

    std::vector<Value> received;

private:
    Value m_value;
};

class Halver : public ValueTransformer {
public:
    Value transformedValue(const Value& v) const override { return Value(v.toDouble() / 2); }
    Value reverseTransformedValue(const Value& v) const override { return Value(v.toDouble() * 2); }
};

}  // namespace

TEST(Bindings, ModelChangesReachTheControlAndEditsGoBackOnlyWhenTheyDiffer)
{
    auto model = swatch(0.5);
    Knob knob;
    knob.bind(QStringLiteral("value"), model, QStringLiteral("opacity"));
    ASSERT_EQ(knob.received.size(), 1u);   // the present value at once
    EXPECT_EQ(knob.received.back(), Value(0.5));

    model->setOpacity(0.25);
    ASSERT_EQ(knob.received.size(), 2u);
    EXPECT_EQ(knob.received.back(), Value(0.25));

    // An edit of the control writes the model (and the model's change comes back).
    EXPECT_TRUE(knob.turn(Value(0.75)));
    EXPECT_EQ(model->opacity(), 0.75);
    EXPECT_EQ(model->writes, 2);
    // The same value again, even as another number type: nothing is written.
    EXPECT_FALSE(knob.turn(Value(0.75f)));
    EXPECT_EQ(model->writes, 2);

    const ValueMap info = knob.infoForBinding(QStringLiteral("value"));
    EXPECT_EQ(info.value(NSObservedObjectKey).toObject(), model);
    EXPECT_EQ(info.value(NSObservedKeyPathKey).toString(), QStringLiteral("opacity"));

    knob.unbind(QStringLiteral("value"));
    model->setOpacity(0.1);
    EXPECT_EQ(knob.received.size(), 3u);
    EXPECT_TRUE(knob.infoForBinding(QStringLiteral("value")).isEmpty());
}

TEST(Bindings, TransformersAndPlaceholders)
{
    auto model = swatch(0.5);
    Knob knob;
    knob.bind(QStringLiteral("value"), model, QStringLiteral("opacity"),
              {{NSValueTransformerBindingOption, Value(std::make_shared<Halver>())}});
    EXPECT_EQ(knob.received.back(), Value(0.25));
    knob.turn(Value(0.2));   // reversed on the way back
    EXPECT_DOUBLE_EQ(model->opacity(), 0.4);

    // By name; "NSIsNil" cannot go back, so the value is written as it stands.
    knob.bind(QStringLiteral("value"), model, QStringLiteral("name"),
              {{NSValueTransformerNameBindingOption, Value(NSIsNilTransformerName)}});
    EXPECT_EQ(knob.received.back(), Value(false));
    knob.bind(QStringLiteral("value"), model, QStringLiteral("opacity"),
              {{NSValueTransformerNameBindingOption, Value(QStringLiteral("NoSuchTransformer"))}});
    EXPECT_EQ(knob.received.back(), Value(0.4));   // an unknown name transforms nothing

    auto holder = std::make_shared<ObjectController>();
    knob.bind(QStringLiteral("value"), holder, QStringLiteral("selection.name"),
              {{NSNoSelectionPlaceholderBindingOption, Value(QStringLiteral("No Selection"))},
               {NSMultipleValuesPlaceholderBindingOption, Value(QStringLiteral("Multiple"))}});
    EXPECT_EQ(knob.received.back(), Value(QStringLiteral("No Selection")));
    holder->setSelectedObjects({Value(swatch(1, "a")), Value(swatch(1, "b"))});
    EXPECT_EQ(knob.received.back(), Value(QStringLiteral("Multiple")));
}

TEST(Bindings, SelectionAnswersTheCommonValueOrAMarkerAndWritesEveryObject)
{
    auto a = swatch(0.5, "a");
    auto b = swatch(0.5, "b");
    auto controller = std::make_shared<ObjectController>();
    EXPECT_EQ(controller->valueForKeyPath(u"selection.opacity"), NSNoSelectionMarker());

    controller->setSelectedObjects({Value(a), Value(b)});
    EXPECT_EQ(controller->valueForKeyPath(u"selection.opacity"), Value(0.5));
    EXPECT_EQ(controller->valueForKeyPath(u"selection.name"), NSMultipleValuesMarker());
    EXPECT_EQ(controller->valueForKeyPath(u"selection.weight"), NSNotApplicableMarker());
    EXPECT_TRUE(isBindingSelectionMarker(NSMultipleValuesMarker()));
    EXPECT_FALSE(isBindingSelectionMarker(Value(0.5)));

    Knob knob;   // no placeholder: a marker arrives as nil
    knob.bind(QStringLiteral("value"), controller, QStringLiteral("selection.opacity"));
    EXPECT_EQ(knob.received.back(), Value(0.5));

    // A change of one selected object reaches the control: now they differ.
    b->setOpacity(0.9);
    EXPECT_TRUE(knob.received.back().isNil());

    // An edit goes into every selected object (the marker never equals a value).
    knob.turn(Value(0.3));
    EXPECT_EQ(a->opacity(), 0.3);
    EXPECT_EQ(b->opacity(), 0.3);
    EXPECT_EQ(knob.received.back(), Value(0.3));
    const int writes = a->writes + b->writes;
    knob.turn(Value(0.3));   // unchanged: no write
    EXPECT_EQ(a->writes + b->writes, writes);

    // A new selection: the binding follows it, and the old objects are no longer heard.
    auto c = swatch(0.8);
    controller->setSelectedObjects({Value(c)});
    EXPECT_EQ(knob.received.back(), Value(0.8));
    const std::size_t count = knob.received.size();
    a->setOpacity(0.1);
    EXPECT_EQ(knob.received.size(), count);
    c->setOpacity(0.7);
    EXPECT_EQ(knob.received.back(), Value(0.7));
}

TEST(Bindings, AHostIsObservableAndItsBindingsGoWithIt)
{
    auto model = swatch(0.5);
    std::shared_ptr<Bindable> object;
    {
        Knob knob;
        object = knob.keyValueObjectPointer();
        EXPECT_EQ(object->exposedBindings(), QStringList{QStringLiteral("value")});
        knob.bind(QStringLiteral("value"), model, QStringLiteral("opacity"));
        EXPECT_EQ(object->valueForKey(u"value"), Value(0.5));
        object->setValueForKey(Value(0.6), u"value");   // key-value coding reaches the host
        EXPECT_EQ(knob.received.back(), Value(0.6));
        EXPECT_THROW(object->valueForKey(u"colour"), UndefinedKeyError);
    }
    // The host is gone: its runtime object answers nil and is bound no more.
    EXPECT_TRUE(object->valueForKey(u"value").isNil());
    EXPECT_TRUE(object->boundBindings().isEmpty());
    model->setOpacity(0.2);   // nobody is told
}

TEST(Bindings, StandardTransformers)
{
    const auto negate = ValueTransformer::valueTransformerForName(NSNegateBooleanTransformerName);
    const auto isNil = ValueTransformer::valueTransformerForName(NSIsNilTransformerName);
    const auto isNotNil = ValueTransformer::valueTransformerForName(NSIsNotNilTransformerName);
    ASSERT_TRUE(negate && isNil && isNotNil);
    EXPECT_EQ(negate->transformedValue(Value(true)), Value(false));
    EXPECT_EQ(negate->reverseTransformedValue(Value(false)), Value(true));
    EXPECT_EQ(isNil->transformedValue(Value()), Value(true));
    EXPECT_EQ(isNotNil->transformedValue(Value(QStringLiteral("x"))), Value(true));
    EXPECT_FALSE(isNil->allowsReverseTransformation());

    ValueTransformer::setValueTransformer(std::make_shared<Halver>(), QStringLiteral("Halver"));
    EXPECT_TRUE(ValueTransformer::valueTransformerNames().contains(QStringLiteral("Halver")));
    ValueTransformer::setValueTransformer(nullptr, QStringLiteral("Halver"));
    EXPECT_FALSE(ValueTransformer::valueTransformerForName(QStringLiteral("Halver")));
}
