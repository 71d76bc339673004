#pragma once

// Picks the editor class for an element and makes the editor with its delegate. The
// class records are tested in order: bubble or balloon, picture, panel, shape, stamp,
// lettering, group; anything else (captions and other text elements, pages) gets the
// base editor.

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>

#include <Platform/Core/ClassInfo.h>

#include <memory>

class Element;
class HVOperatorDelegate;
class HVOperatorExtension;

class HVElementEditorFactory {
public:
    HVElementEditorFactory() = delete;

    // The editor class for the element (the base editor for none).
    static const platform::ClassInfo* editorClassForElement(const std::shared_ptr<Element>& element);
    // A new editor of that class for the element, with the delegate set and the editor
    // registered with ZVReferrerCenter as the delegate's referrer under "delegate". No
    // platform interface is set. Null for no element.
    static std::shared_ptr<HVElementEditor> editorForElement(const std::shared_ptr<Element>& element,
                                                             const std::shared_ptr<HVOperatorDelegate>& delegate);
    static std::shared_ptr<HVOperatorExtension> extensionForElementEditor(const HVElementEditor&) { return nullptr; }
};
