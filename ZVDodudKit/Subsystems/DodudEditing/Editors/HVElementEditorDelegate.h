#pragma once

// What an element editor asks its delegate (the selection tool) besides the operator's
// questions. Every answer is optional: the defaults are what a delegate without the
// method means (the image stays topmost during a drag, a bubble's move carries its
// balloon, a dropped picture keeps the one already in the panel, everything else NO or
// none). An editor finds these answers by casting its operator delegate; a delegate that
// is not an HVElementEditorDelegate gets the defaults.

#include <Platform/Core/Error.h>

#include <ZVDodudKit/Model/Elements/Element.h>

#include <QByteArray>
#include <QString>

#include <memory>

class HVElementEditor;
class ImageHandle;
class Page;
class Panel;
class Shape;

class HVElementEditorDelegate {
public:
    virtual ~HVElementEditorDelegate() = default;

    // The page of an element not yet placed.
    virtual std::shared_ptr<Page> pageForElementEditor(HVElementEditor&) { return nullptr; }
    // Read-outs, palettes, typing and panel membership act only for a single selection.
    virtual bool isMultipleSelectionForElementEditor(HVElementEditor&) { return false; }
    virtual bool elementEditorSelectionIncludesAnyOfElements(HVElementEditor&, const Element::ElementList&) { return false; }
    virtual bool bubbleEditorShouldMoveBalloon(HVElementEditor&) { return true; }
    // Palettes stay hidden during a rubber-band selection.
    virtual bool isSelectionTemporaryForElementEditor(HVElementEditor&) { return false; }
    virtual void elementEditorDidCreateShape(HVElementEditor&, const std::shared_ptr<Shape>&) {}
    // A new picture handle for the data (the instant-alpha result), or null.
    virtual std::shared_ptr<ImageHandle> createImageHandleForElementEditor(HVElementEditor&, const QByteArray&,
                                                                           const QString& /*extension*/, platform::Error*)
    {
        return nullptr;
    }
    virtual std::shared_ptr<ImageHandle> createImageHandleForElementEditorIsVector(HVElementEditor&, const QByteArray&,
                                                                                   bool /*isVector*/, platform::Error*)
    {
        return nullptr;
    }
    // Whether a picture dropped into a panel that holds one replaces it; setting `cancel`
    // leaves the picture free on the page. The default keeps both.
    virtual bool elementEditorShouldReplaceExistingImageInPanel(HVElementEditor&, const std::shared_ptr<Panel>&, bool* /*cancel*/,
                                                                bool /*imageAlreadyClipped*/)
    {
        return false;
    }
    virtual bool elementEditorShouldKeepImageTopmostDuringDrag(HVElementEditor&) { return true; }
    virtual bool elementEditorShouldShowMidpointHandles(HVElementEditor&) { return false; }
    virtual bool elementEditorShouldPresentVarietyAffordanceForElement(HVElementEditor&, const std::shared_ptr<Element>&)
    {
        return false;
    }
};
