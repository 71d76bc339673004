#pragma once

// What a tool needs of the comic view beyond the operator's questions: conversion
// between view and page coordinates, the pages, the selection, redisplay and the
// snapping helpers. Every question is required. Points are view coordinates unless a
// question says otherwise.

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorDelegate.h>

#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Core/Geometry.h>

#include <memory>

class HVSmartGridSnapper;
class HVSmartGuideLiner;
class HVTool;
class Page;

class HVToolDelegate : public HVOperatorDelegate {
public:
    // The view point in the page's coordinates (the page's left and top edge in the
    // strip subtracted), and back.
    virtual platform::Point convertPointToPage(platform::Point point, const std::shared_ptr<Page>& page) = 0;
    virtual platform::Point convertPointFromPage(platform::Point point, const std::shared_ptr<Page>& page) = 0;
    // The comic's page rect (the size of a page).
    virtual platform::Rect pageRectForTool(HVTool& tool) = 0;
    virtual std::shared_ptr<Page> toolPageUnderPoint(HVTool& tool, platform::Point point) = 0;
    virtual std::shared_ptr<Page> editingPageForTool(HVTool& tool) = 0;
    virtual float drawingScaleForTool(HVTool& tool) = 0;
    virtual Element::ElementList selectedElementsForTool(HVTool& tool) = 0;
    // The view adds the new element to the editing page and selects it alone.
    virtual void toolDidCreateElement(HVTool& tool, const std::shared_ptr<Element>& element) = 0;
    // Redraw that area of the view (view coordinates).
    virtual void toolNeedsRedisplayInRect(HVTool& tool, platform::Rect rect) = 0;
    virtual std::shared_ptr<HVSmartGridSnapper> smartGridSnapperForTool(HVTool& tool) = 0;
    virtual std::shared_ptr<HVSmartGuideLiner> smartGuideLinerForTool(HVTool& tool) = 0;
};
