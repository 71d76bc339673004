#pragma once

// An element editor's Qt platform interface: it ties the editor, which works in its
// page's coordinates, to the comic view. The view is the editor's delegate's
// dodudViewForOperator object, as HVDodudViewServices; with no view every conversion
// answers the zero point or rect and no page is found.

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorInterface.h>

#include <Platform/UI/Events/Event.h>

class HVDodudViewServices;
class HVOperatorDelegate;

class HVEditorAppKitInterface : public HVElementEditorInterface {
public:
    HVEditorAppKitInterface() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Fills the affordance-class registry with the handle classes the Qt editors use
    // (the kit's initialisation calls it once).
    static void registerAffordanceClasses();

    // The editor's delegate (the selection tool) and the comic view it answers.
    std::shared_ptr<HVOperatorDelegate> delegate() const;
    // Kept alive by its owner (the view's stand-in object) for the call only.
    std::shared_ptr<platform::Object> dodudViewObject() const;

    platform::Point convertEventToPointInView(const platform::Event& event) const;
    platform::Rect convertRectToPage(platform::Rect rect, const std::shared_ptr<Page>& page) const override;
    platform::Point convertPointToPage(platform::Point point, const std::shared_ptr<Page>& page) const override;
    platform::Rect convertRectFromPage(platform::Rect rect, const std::shared_ptr<Page>& page) const override;
    platform::Point convertPointFromPage(platform::Point point, const std::shared_ptr<Page>& page) const override;
    std::shared_ptr<Page> pageAtPoint(platform::Point point) const override;
};
