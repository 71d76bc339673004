/*
 * Gives the read-outs their shared path from text to screen: textRect() and draw() ask the virtual
 * text() for the words and pass them with the location to the operator's platform interface.
 * Subclasses build those words from the string table, the placeholder filler and the length
 * formatter defined here.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorTextDecoration.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>

#include <Platform/Core/Bundle.h>

const platform::ClassInfo& HVOperatorTextDecoration::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVOperatorTextDecoration, HVOperatorDecoration>("HVOperatorTextDecoration")
            .property(
                "formatter", [](const HVOperatorTextDecoration& d) { return platform::Value(d.formatter()); },
                [](HVOperatorTextDecoration& d, const platform::Value& v) { d.setFormatter(v.objectAs<HVUnitsFormatter>()); })
            .property("text", &HVOperatorTextDecoration::text)
            .build();
    return info;
}

platform::Rect HVOperatorTextDecoration::textRect() const
{
    const std::shared_ptr<HVOperator> owner = operator_();
    const std::shared_ptr<HVOperatorInterface> interface = owner ? owner->platformInterface() : nullptr;
    // The text and location are the same two values that draw() passes, so the extent matches the
    // drawing while neither changes in between.
    return interface ? interface->displayRectForDecorationText(text(), location()) : platform::RectZero;
}

void HVOperatorTextDecoration::draw()
{
    const std::shared_ptr<HVOperator> owner = operator_();
    if (const std::shared_ptr<HVOperatorInterface> interface = owner ? owner->platformInterface() : nullptr)
        interface->displayDecorationText(text(), location());
}

QString HVOperatorTextDecoration::localized(const QString& key)
{
    // The key is passed a second time as the fallback value.
    return platform::Bundle::mainBundle().localizedString(key, key);
}

// Scans the format once, so a "%@" inside an argument is copied and not filled again. "w: %@ h:
// %@" with "3" and "4" gives "w: 3 h: 4".
QString HVOperatorTextDecoration::fill(const QString& format, const QStringList& arguments)
{
    QString result;
    result.reserve(format.size() + 16);
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // The bound check lets a "%" at the very end be copied as an ordinary character.
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'@') {
            if (next < arguments.size())
                result += arguments[next];
            // Counts even when the arguments have run out, so a surplus placeholder vanishes from
            // the result.
            ++next;
            ++i;
        } else {
            result += format[i];
        }
    }
    return result;
}

std::shared_ptr<HVUnitsFormatter> HVOperatorTextDecoration::lengthFormatter() const
{
    std::shared_ptr<HVUnitsFormatter> units = formatter();
    if (!units) {
        units = std::make_shared<HVUnitsFormatter>();
        // The cast is needed because text() is const and calls this; a formatter set beforehand is
        // used as it is.
        const_cast<HVOperatorTextDecoration&>(*this).setFormatter(units);
    }
    return units;
}

QString HVOperatorTextDecoration::length(const HVUnitsFormatter& formatter, double points)
{
    // The narrowing drops digits a float cannot hold: 16777217 becomes 16777216.
    return formatter.stringForObjectValue(platform::Value(float(points)));
}
