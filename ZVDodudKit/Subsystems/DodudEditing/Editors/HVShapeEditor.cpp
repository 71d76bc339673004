/*
 * Chooses a shape's handles by whether its outline was drawn by the user, and remembers that
 * choice. elementChanged compares the remembered kind with the current one and rebuilds only when
 * they differ.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVShapeEditor.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorTags.h>

#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>

const platform::ClassInfo& HVShapeEditor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVShapeEditor, HVElementEditor>("HVShapeEditor").build();
    return info;
}

std::shared_ptr<Shape> HVShapeEditor::shape() const
{
    return std::dynamic_pointer_cast<Shape>(element());
}

void HVShapeEditor::updateAffordancesForUnlockedElement()
{
    HVElementEditor::updateAffordancesForUnlockedElement();
    const std::shared_ptr<Shape> s = shape();
    if (!s)
        return;
    _handlesForDrawnOutline = s->hasUserShape();
    if (s->hasUserShape()) {
        if (s->path() && s->path()->isStraightLine()) {
            removeAffordanceWithTag(HVEditorRotationAffordanceTag);
            removeAffordanceWithTag(HVOperatorResizeAffordanceTag);
            // Looked up by tag because the reshape handles may be absent.
            if (const std::shared_ptr<HVOperatorAffordance> reshape = affordanceWithTag(HVEditorReshapeAffordanceTag))
                reshape->setEnabled(true);
        }
    } else {
        addAffordanceWithTag(smartShapeAffordance(), HVEditorSmartShapeAffordanceTag);
    }
}

void HVShapeEditor::elementChanged(const platform::Notification& notification)
{
    const std::shared_ptr<Shape> s = shape();
    // A locked shape is skipped and the flag keeps its old value, so a change of kind made
    // meanwhile is still noticed at a later notification once it is unlocked. The rebuild comes
    // before the base handles the notification.
    if (s && !s->locked() && s->hasUserShape() != _handlesForDrawnOutline)
        updateAffordancesForUnlockedElement();
    HVElementEditor::elementChanged(notification);
}
