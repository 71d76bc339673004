/*
 * Builds the base factory's editor for an element and joins it to a new platform interface. The
 * two are tied in both directions: the interface gets the editor as its operator, then the editor
 * gets the interface.
 */
#include <ZVDodudKit/AppKit/DodudEditing/HVEditorAppKitFactory.h>

#include <ZVDodudKit/AppKit/DodudEditing/HVEditorAppKitInterface.h>
#include <ZVFoundation/Services/ZVReferrerCenter.h>

std::shared_ptr<HVElementEditor> HVEditorAppKitFactory::editorForElement(const std::shared_ptr<Element>& element,
                                                                         const std::shared_ptr<HVOperatorDelegate>& delegate)
{
    auto editor = HVElementEditorFactory::editorForElement(element, delegate);
    if (!editor)
        return nullptr;
    auto interface = std::make_shared<HVEditorAppKitInterface>();
    // The interface knows its editor before the editor receives it, so its conversions can already
    // reach the delegate when setPlatformInterface runs.
    interface->initWithOperator(editor);
    ZVReferrerCenter::defaultCenter().addReferrer(interface.get(), editor.get(), QStringLiteral("operator"));
    editor->setPlatformInterface(interface);
    return editor;
}

std::vector<std::shared_ptr<HVElementEditor>> HVEditorAppKitFactory::editorsForElements(const Element::ElementList& elements,
                                                                                       const std::shared_ptr<HVOperatorDelegate>& delegate)
{
    std::vector<std::shared_ptr<HVElementEditor>> editors;
    editors.reserve(elements.size());
    // An element that gets no editor leaves a null entry, so the editor at index i still belongs
    // to element i; callers have to test each entry.
    for (const auto& element : elements)
        editors.push_back(editorForElement(element, delegate));
    return editors;
}
