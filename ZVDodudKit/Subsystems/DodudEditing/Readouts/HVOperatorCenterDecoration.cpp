/*
 * Writes the operator's editing centre as a pair of lengths, through the formatter that the base
 * class makes on demand and keeps.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorCenterDecoration.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>

const platform::ClassInfo& HVOperatorCenterDecoration::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVOperatorCenterDecoration, HVOperatorTextDecoration>("HVOperatorCenterDecoration").build();
    return info;
}

QString HVOperatorCenterDecoration::text() const
{
    const std::shared_ptr<HVOperator> owner = operator_();
    // The operator is checked before lengthFormatter(), so a read-out without one stays empty and
    // makes no formatter.
    if (!owner)
        return QString();
    const std::shared_ptr<HVUnitsFormatter> units = lengthFormatter();
    const platform::Point center = owner->editingCenter();
    return fill(localized(QStringLiteral("x: %@ y: %@")), {length(*units, center.x), length(*units, center.y)});
}
