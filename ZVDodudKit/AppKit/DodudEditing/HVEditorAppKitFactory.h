#pragma once

// Makes the element editors of the selection, each with its own Qt editor interface.

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorFactory.h>

#include <ZVDodudKit/Model/Elements/Element.h>

#include <vector>

class HVEditorAppKitFactory : public HVElementEditorFactory {
public:
    HVEditorAppKitFactory() = delete;

    // The editor of the element's kind with the delegate (registered under "delegate")
    // and a new HVEditorAppKitInterface (registered with the editor under "operator")
    // as its platform interface. Null for no element.
    static std::shared_ptr<HVElementEditor> editorForElement(const std::shared_ptr<Element>& element,
                                                             const std::shared_ptr<HVOperatorDelegate>& delegate);
    // One editor per element, in the elements' order.
    static std::vector<std::shared_ptr<HVElementEditor>> editorsForElements(const Element::ElementList& elements,
                                                                            const std::shared_ptr<HVOperatorDelegate>& delegate);
};
