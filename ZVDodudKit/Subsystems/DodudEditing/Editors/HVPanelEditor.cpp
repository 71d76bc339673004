/*
 * Ties a panel to the pictures and other elements that belong to it: they influence its
 * proportions, whether a nudge carries them along, and what a double click selects. The page is
 * asked for them afresh each time, so no list is stored here.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVPanelEditor.h>

#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>

const platform::ClassInfo& HVPanelEditor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVPanelEditor, HVElementEditor>("HVPanelEditor").build();
    return info;
}

std::shared_ptr<Panel> HVPanelEditor::panel() const
{
    return std::dynamic_pointer_cast<Panel>(element());
}

bool HVPanelEditor::maintainAspectRatio() const
{
    const std::shared_ptr<Panel> p = panel();
    return p && p->hasImage();
}

bool HVPanelEditor::shouldNudgeSubElements() const
{
    const std::shared_ptr<Panel> p = panel();
    const std::shared_ptr<Page> onPage = p ? p->page() : nullptr;
    const std::shared_ptr<HVElementEditorDelegate> d = editorDelegate();
    // With no page or delegate the selection cannot be checked, so the contents move with the
    // panel.
    if (!onPage || !d)
        return true;
    const Element::ElementList members = onPage->elementsReferencingPanel(p);
    return !d->elementEditorSelectionIncludesAnyOfElements(const_cast<HVPanelEditor&>(*this), members);
}

bool HVPanelEditor::doubleHit(platform::Point point)
{
    const std::shared_ptr<Panel> p = panel();
    const std::shared_ptr<Page> onPage = p ? p->page() : nullptr;
    if (!onPage)
        return true;
    const Element::ElementList clipped = onPage->imagesClippedByPanel(p);
    // Walked from the end because the frontmost picture comes last; the first hit ends the search,
    // even if there is no interface to select it.
    for (auto it = clipped.rbegin(); it != clipped.rend(); ++it) {
        if ((*it)->containsPoint(point)) {
            if (const std::shared_ptr<HVElementEditorInterface> interface = editorInterface())
                interface->selectElement(*it);
            break;
        }
    }
    return true;
}
