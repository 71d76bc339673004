#pragma once

// What the selection tool needs of the comic view beyond a tool's questions: the pages,
// the selection and its changes, and the removal of ruler guides dragged back onto their
// ruler. Every question is required; the first argument is always the tool.
//
// It extends HVToolDelegate (and so HVOperatorDelegate): the comic view answers all
// three, and one base keeps a single HVOperatorDelegate in the class that adopts them.

#include <ZVDodudKit/Subsystems/Tools/HVToolDelegate.h>

#include <ZVDodudKit/Model/Elements/Element.h>

#include <cstdint>
#include <memory>
#include <vector>

class HVSelectionTool;
class Page;

class HVSelectionToolDelegate : public HVToolDelegate {
public:
    // Every page of the comic, in order.
    virtual std::vector<std::shared_ptr<Page>> pagesForSelectionTool(HVSelectionTool& tool) = 0;
    virtual Element::ElementList selectedElementsForSelectionTool(HVSelectionTool& tool) = 0;
    virtual Element::ElementList selectedMainElementsForSelectionTool(HVSelectionTool& tool) = 0;
    // The selected elements of that page that are not locked.
    virtual Element::ElementList unlockedSelectedElementsForSelectionToolOnPage(HVSelectionTool& tool,
                                                                                const std::shared_ptr<Page>& page) = 0;
    virtual void selectionToolDidClearSelection(HVSelectionTool& tool) = 0;
    // The element becomes the whole selection.
    virtual void selectionToolSelectedElement(HVSelectionTool& tool, const std::shared_ptr<Element>& element) = 0;
    virtual void selectionToolDeselectedElement(HVSelectionTool& tool, const std::shared_ptr<Element>& element) = 0;
    virtual void selectionToolExtendedSelectionWithElement(HVSelectionTool& tool, const std::shared_ptr<Element>& element) = 0;
    virtual void selectionToolDidRemoveHorizontalGuideAtIndex(HVSelectionTool& tool, std::int64_t index) = 0;
    virtual void selectionToolDidRemoveVerticalGuideAtIndex(HVSelectionTool& tool, std::int64_t index) = 0;
    // Whether a bubble editor shows the bubble-variety palette for the element.
    virtual bool selectionToolShouldPresentVarietyAffordanceForElement(HVSelectionTool& tool,
                                                                       const std::shared_ptr<Element>& element) = 0;
};
