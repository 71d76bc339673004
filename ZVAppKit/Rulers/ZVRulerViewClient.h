#pragma once

// What a ruler asks of the view it measures (the comic view: pages side by side and
// row under row). Every request is optional: a client answers by returning a value,
// and the ruler falls back when it returns none.

#include <Platform/Core/Geometry.h>
#include <Platform/UI/Events/Event.h>

#include <cstdint>
#include <optional>

class ZVRulerView;

class ZVRulerViewClient {
public:
    virtual ~ZVRulerViewClient() = default;
    // One page, in document points (fallback: the client's bounds size).
    virtual std::optional<platform::Size> pageSizeInPoints() const { return std::nullopt; }
    // The first page's origin in the client's coordinates (fallback: its bounds origin).
    virtual std::optional<platform::Point> pageOrigin() const { return std::nullopt; }
    // The gaps between page columns and rows (fallback: 10).
    virtual std::optional<float> pageHorizontalGutterInPoints() const { return std::nullopt; }
    virtual std::optional<float> pageVerticalGutterInPoints() const { return std::nullopt; }
    // Fallback: 1.
    virtual std::optional<std::int32_t> pageColumns() const { return std::nullopt; }
    virtual std::optional<std::int32_t> pageRows() const { return std::nullopt; }
    // Whether a press in the ruler begins a new guide (unanswered: no guides; the press
    // goes to the platform's ruler).
    virtual std::optional<bool> rulerViewShouldAllowGuidelineCreation(ZVRulerView*) { return std::nullopt; }
    // Sent after the question above answered true: the client follows the drag from
    // this press (a drag session of the ruler), snapping to the ruler's snap interval
    // and offset. A client that answers the question must answer this.
    virtual void rulerViewDidBeginDragOfGuideline(ZVRulerView*, const platform::Event& /*press*/) {}
};
