#pragma once

// The platform-neutral shell of a controller that edits an element's text in place: it
// pairs the element with the editor interface of its editor and answers what a text
// view for the element should get (font, colour, attributes, frame). Every hook that
// would make, change or remove a text view, and every commit, does nothing here; the Qt
// editor interface manages the in-place editors the program shows.
//
// It holds the element and refers to the interface weakly. Values are `Value`s as the
// element's style answers them (the font is the style's "font_font").

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>

#include <memory>

class Element;
class HVElementEditorInterface;
class HVOperator;

class HVTextEditingController : public platform::Object {
public:
    HVTextEditingController() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // A new controller made with initWithElement.
    static std::shared_ptr<HVTextEditingController> textEditingControllerForElement(
        const std::shared_ptr<Element>& element, const std::shared_ptr<HVElementEditorInterface>& interface);
    virtual void initWithElement(const std::shared_ptr<Element>& element, const std::shared_ptr<HVElementEditorInterface>& interface);

    const std::shared_ptr<Element>& element() const { return _element; }
    std::shared_ptr<HVElementEditorInterface> interface() const { return _interface.lock(); }
    // The interface's operator (the element editor).
    std::shared_ptr<HVOperator> editor() const;

    platform::Value fontForTextView() const { return fontForTextViewDoesFit(nullptr); }
    // The element's "font_font"; the text always counts as fitting, so a given flag is
    // set and an absent one is left alone.
    virtual platform::Value fontForTextViewDoesFit(bool* fits) const;
    virtual platform::Value colorForTextView() const { return platform::Value(); }
    virtual platform::Value attributesForTextView() const { return platform::Value(); }
    // The element's frame converted from the editor's page by the interface.
    virtual platform::Rect frameForTextView() const;

    virtual void createTextView() {}
    virtual void customizeTextView() {}
    virtual void updateTextView() {}
    virtual void removeTextView() {}
    virtual QString string() const { return QString(); }
    virtual void setString(const QString&) {}
    virtual void commitEdits() {}
    virtual void didCommitEdits() {}
    virtual void discardEdits() {}

private:
    std::shared_ptr<Element> _element;
    std::weak_ptr<HVElementEditorInterface> _interface;
};
