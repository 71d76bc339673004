#pragma once

// What the image browser tells and asks its delegate. Every request is optional: an
// unanswered one (the defaults, nullopt or false) is what a delegate that does not
// answer it gives. Dragging out needs both drag requests answered; drops need the two
// drop requests, once the owner registers the types it takes.

#include <Platform/UI/DragAndDrop/DraggingInfo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ZVImageBrowser;

namespace platform {
class Pasteboard;
}

class ZVImageBrowserDelegate {
public:
    virtual ~ZVImageBrowserDelegate() = default;
    // imageBrowser:didSelectItemAtIndex:
    virtual void imageBrowserDidSelectItemAtIndex(ZVImageBrowser&, std::size_t) {}
    // imageBrowser:showMenuForItemAtIndex: (unanswered: every item offers the menu)
    virtual std::optional<bool> imageBrowserShowMenuForItemAtIndex(ZVImageBrowser&, std::size_t) { return std::nullopt; }
    // imageBrowser:itemAtIndexIsDraggable:
    virtual std::optional<bool> imageBrowserItemAtIndexIsDraggable(ZVImageBrowser&, std::size_t) { return std::nullopt; }
    // imageBrowser:writeItems:toPasteboard: — true when written.
    virtual std::optional<bool> imageBrowserWriteItems(ZVImageBrowser&, const std::vector<std::size_t>&,
                                                       platform::Pasteboard&)
    {
        return std::nullopt;
    }
    // imageBrowser:validateDrop:proposedRow:proposedColumn:proposedDropOperation: — the
    // operations the drop would do, 0 refuses.
    virtual std::uint64_t imageBrowserValidateDrop(ZVImageBrowser&, const platform::DraggingInfo&, std::size_t /*row*/,
                                                   std::size_t /*column*/, int /*dropOperation*/)
    {
        return platform::DragOperationNone;
    }
    // imageBrowser:acceptDrop:row:column:dropOperation:
    virtual bool imageBrowserAcceptDrop(ZVImageBrowser&, const platform::DraggingInfo&, std::size_t /*row*/,
                                        std::size_t /*column*/, int /*dropOperation*/)
    {
        return false;
    }
    // didEndSelectionForImageBrowser: — a press-drag-release pick of a selector ended.
    virtual void didEndSelectionForImageBrowser(ZVImageBrowser&) {}
};
