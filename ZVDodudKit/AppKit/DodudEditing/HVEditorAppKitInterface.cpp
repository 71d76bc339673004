/*
 * Passes an editor's questions about coordinates and pages on to the comic view. Each call finds
 * the view afresh, from the editor to its delegate and from there to the view's object, so no view
 * is stored here and a changed delegate counts at once. The conversions share one helper, which
 * asks the view or gives a fixed fallback when a link in that chain is absent.
 */
#include <ZVDodudKit/AppKit/DodudEditing/HVEditorAppKitInterface.h>

#include <ZVDodudKit/AppKit/Tools/HVDodudViewServices.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Affordances/HVEditorLockedAffordance.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorDelegate.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>


const platform::ClassInfo& HVEditorAppKitInterface::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVEditorAppKitInterface, HVElementEditorInterface>("HVEditorAppKitInterface").build();
    return info;
}

void HVEditorAppKitInterface::registerAffordanceClasses()
{
    // The locked marker is the same on every platform.
    setLockedAffordanceClass(&HVEditorLockedAffordance::staticClassInfo());
}

// Null without an editor, and also when the editor has no delegate; callers need to test only the
// result.
std::shared_ptr<HVOperatorDelegate> HVEditorAppKitInterface::delegate() const
{
    const auto editor = operator_();
    return editor ? editor->delegate() : nullptr;
}

std::shared_ptr<platform::Object> HVEditorAppKitInterface::dodudViewObject() const
{
    const auto editor = operator_();
    const auto theDelegate = delegate();
    // The delegate is asked on behalf of this editor, so both must exist before the call.
    return editor && theDelegate ? theDelegate->dodudViewForOperator(*editor) : nullptr;
}

namespace {

// The view behind the object, or null; the object keeps it alive for the call.
template <class Answer, class Ask>
Answer askView(const std::shared_ptr<platform::Object>& object, Answer none, Ask ask)
{
    // The cast gives null for a null object as well as for one that does not offer the view
    // services, so both cases end in the fallback.
    if (const auto* view = dynamic_cast<const HVDodudViewServices*>(object.get()))
        return ask(*view);
    return none;
}

}  // namespace

platform::Point HVEditorAppKitInterface::convertEventToPointInView(const platform::Event& event) const
{
    // The object returned by dodudViewObject is a temporary that lasts until the whole expression
    // ends, so the view reference stays valid while the lambda runs. It must not be kept beyond
    // that.
    return askView(dodudViewObject(), platform::Point(),
                   [&](const HVDodudViewServices& view) { return view.convertEventToPointInView(event); });
}

platform::Rect HVEditorAppKitInterface::convertRectToPage(platform::Rect rect, const std::shared_ptr<Page>& page) const
{
    // A zero rectangle can mean that there was no view to ask, so it is not proof of an empty
    // result.
    return askView(dodudViewObject(), platform::RectZero,
                   [&](const HVDodudViewServices& view) { return view.convertRectToPage(rect, page); });
}

platform::Point HVEditorAppKitInterface::convertPointToPage(platform::Point point, const std::shared_ptr<Page>& page) const
{
    return askView(dodudViewObject(), platform::Point(),
                   [&](const HVDodudViewServices& view) { return view.convertPointToPage(point, page); });
}

platform::Rect HVEditorAppKitInterface::convertRectFromPage(platform::Rect rect, const std::shared_ptr<Page>& page) const
{
    return askView(dodudViewObject(), platform::RectZero,
                   [&](const HVDodudViewServices& view) { return view.convertRectFromPage(rect, page); });
}

platform::Point HVEditorAppKitInterface::convertPointFromPage(platform::Point point, const std::shared_ptr<Page>& page) const
{
    return askView(dodudViewObject(), platform::Point(),
                   [&](const HVDodudViewServices& view) { return view.convertPointFromPage(point, page); });
}

std::shared_ptr<Page> HVEditorAppKitInterface::pageAtPoint(platform::Point point) const
{
    // The fallback's type fixes the helper's return type. A bare nullptr here would make it
    // std::nullptr_t, and the page found by the view could not be returned.
    return askView(dodudViewObject(), std::shared_ptr<Page>(),
                   [&](const HVDodudViewServices& view) { return view.pageAtPoint(point); });
}
