/*
 * Writes the operator's editing size as a pair of lengths, read anew at each call so that the text
 * follows the drag.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorSizeDecoration.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>

const platform::ClassInfo& HVOperatorSizeDecoration::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVOperatorSizeDecoration, HVOperatorTextDecoration>("HVOperatorSizeDecoration").build();
    return info;
}

QString HVOperatorSizeDecoration::text() const
{
    const std::shared_ptr<HVOperator> owner = operator_();
    if (!owner)
        return QString();
    const std::shared_ptr<HVUnitsFormatter> units = lengthFormatter();
    const platform::Size size = owner->editingSize();
    // The arguments are matched by position: width fills the first "%@" and height the second,
    // whatever labels a translation puts around them.
    return fill(localized(QStringLiteral("w: %@ h: %@")), {length(*units, size.width), length(*units, size.height)});
}
