/*
 * Supplies the fixed caption of a read-out: text() only looks its key up in the string table,
 * while measuring and drawing stay with the base class.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVEditorMatchSizeDecoration.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>

const platform::ClassInfo& HVEditorMatchSizeDecoration::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVEditorMatchSizeDecoration, HVOperatorTextDecoration>("HVEditorMatchSizeDecoration").build();
    return info;
}

QString HVEditorMatchSizeDecoration::text() const
{
    return localized(QStringLiteral("Match Size"));
}
