/*
 * Gives lettering its own reshape handles and routes a double click, typing and first activation
 * to the interface's lettering text editor. The first two are refused for a locked element;
 * activation depends on the lettering's virgin flag instead.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVLetteringEditor.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorTags.h>

#include <ZVDodudKit/Model/Lettering/Lettering.h>

const platform::ClassInfo& HVLetteringEditor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVLetteringEditor, HVElementEditor>("HVLetteringEditor").build();
    return info;
}

void HVLetteringEditor::updateAffordancesForUnlockedElement()
{
    HVElementEditor::updateAffordancesForUnlockedElement();
    // The base may already have put its own reshape handles under this tag, so they are removed
    // before the lettering's take their place.
    removeAffordanceWithTag(HVEditorReshapeAffordanceTag);
    addAffordanceWithTag(reshapeLetteringAffordance(), HVEditorReshapeAffordanceTag, false);
}

bool HVLetteringEditor::doubleHit(platform::Point point)
{
    if (elementIsLocked())
        return false;
    // The active handles get the click first, so a double click that means something to them does
    // not also open the text editor.
    if (const std::shared_ptr<HVOperatorAffordance> active = activeAffordance(); active && active->doubleHitTest(point))
        return true;
    if (auto lettering = std::dynamic_pointer_cast<Lettering>(element()))
        if (const std::shared_ptr<HVElementEditorInterface> interface = editorInterface())
            interface->presentLetteringTextEditorForElement(lettering);
    return true;
}

bool HVLetteringEditor::isPreparedToReceiveText()
{
    if (elementIsLocked())
        return false;
    if (auto lettering = std::dynamic_pointer_cast<Lettering>(element()))
        if (const std::shared_ptr<HVElementEditorInterface> interface = editorInterface())
            interface->presentLetteringTextEditorForElement(lettering);
    return true;
}

void HVLetteringEditor::wasActivated()
{
    auto lettering = std::dynamic_pointer_cast<Lettering>(element());
    if (!lettering || !lettering->virgin())
        return;
    if (const std::shared_ptr<HVElementEditorInterface> interface = editorInterface())
        interface->presentLetteringTextEditorForElement(lettering);
    // Cleared even when there was no interface to present the editor, so later activations do not
    // open it unless the flag is set again.
    lettering->setVirgin(false);
}
