/*
 * Tests an element's class record against the known model kinds to choose an editor class, then
 * turns that choice into a working editor. The choice yields a class record rather than an
 * instance, so asking for it creates nothing. Creation follows a fixed order: an empty instance
 * from the record, the element, the delegate, and last the referrer registration.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorFactory.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVBubbleEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVGroupEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVImageEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVLetteringEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVPanelEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVShapeEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVStampEditor.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Stamps/Stamp.h>
#include <ZVFoundation/Services/ZVReferrerCenter.h>

const platform::ClassInfo* HVElementEditorFactory::editorClassForElement(const std::shared_ptr<Element>& element)
{
    if (element) {
        // isKindOfClass also accepts subclasses, so the first matching test wins and a subclass of
        // a listed kind gets that kind's editor.
        if (element->isKindOfClass(Bubble::staticClassInfo()) || element->isKindOfClass(Balloon::staticClassInfo()))
            return &HVBubbleEditor::staticClassInfo();
        if (element->isKindOfClass(Image::staticClassInfo()))
            return &HVImageEditor::staticClassInfo();
        if (element->isKindOfClass(Panel::staticClassInfo()))
            return &HVPanelEditor::staticClassInfo();
        if (element->isKindOfClass(Shape::staticClassInfo()))
            return &HVShapeEditor::staticClassInfo();
        if (element->isKindOfClass(Stamp::staticClassInfo()))
            return &HVStampEditor::staticClassInfo();
        if (element->isKindOfClass(Lettering::staticClassInfo()))
            return &HVLetteringEditor::staticClassInfo();
        if (element->isKindOfClass(GroupElement::staticClassInfo()))
            return &HVGroupEditor::staticClassInfo();
    }
    // Reached for a null element as well as an unmatched one, so the result is never null and
    // editorForElement can dereference it unchecked.
    return &HVElementEditor::staticClassInfo();
}

std::shared_ptr<HVElementEditor> HVElementEditorFactory::editorForElement(const std::shared_ptr<Element>& element,
                                                                          const std::shared_ptr<HVOperatorDelegate>& delegate)
{
    if (!element)
        return nullptr;
    // A class record creates a general object; the cast gives null when that object is not an
    // element editor, and the caller then gets null too.
    auto editor = std::dynamic_pointer_cast<HVElementEditor>(editorClassForElement(element)->createInstance());
    if (!editor)
        return nullptr;
    editor->initWithElement(element);
    editor->setDelegate(delegate);
    // Only a delegate that is also a platform::Object can be registered. The cast gives null for a
    // null delegate as well, which skips the registration.
    if (auto* object = dynamic_cast<platform::Object*>(delegate.get()))
        ZVReferrerCenter::defaultCenter().addReferrer(editor.get(), object, QStringLiteral("delegate"));
    return editor;
}
