/*
 * Answers the font and frame a text view needs by combining the element's own values with the
 * interface's coordinate conversion. An interface that has gone away, or a missing element, yields
 * null, an empty value or a zero rectangle instead of a failure.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVTextEditingController.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorInterface.h>

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>

const platform::ClassInfo& HVTextEditingController::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVTextEditingController, platform::Object>("HVTextEditingController").build();
    return info;
}

std::shared_ptr<HVTextEditingController> HVTextEditingController::textEditingControllerForElement(
    const std::shared_ptr<Element>& element, const std::shared_ptr<HVElementEditorInterface>& interface)
{
    // Creation takes two steps: until initWithElement has run, the controller has neither element
    // nor interface.
    auto controller = std::make_shared<HVTextEditingController>();
    controller->initWithElement(element, interface);
    return controller;
}

void HVTextEditingController::initWithElement(const std::shared_ptr<Element>& element,
                                              const std::shared_ptr<HVElementEditorInterface>& interface)
{
    _element = element;
    _interface = interface;
}

std::shared_ptr<HVOperator> HVTextEditingController::editor() const
{
    // Locked once into a local, so the interface cannot disappear between the test and the call.
    const std::shared_ptr<HVElementEditorInterface> i = interface();
    return i ? i->operator_() : nullptr;
}

platform::Value HVTextEditingController::fontForTextViewDoesFit(bool* fits) const
{
    if (fits)
        *fits = true;
    return _element ? _element->valueForKey(StyleFontFont) : platform::Value();
}

platform::Rect HVTextEditingController::frameForTextView() const
{
    const std::shared_ptr<HVElementEditorInterface> i = interface();
    if (!i || !_element)
        return platform::RectZero;
    const auto elementEditor = std::dynamic_pointer_cast<HVElementEditor>(i->operator_());
    // The frame is in page coordinates. When the operator is not an element editor the page passed
    // is null, and the neutral interface then returns the frame unchanged.
    return i->convertRectFromPage(_element->frame(), elementEditor ? elementEditor->page() : nullptr);
}
