#pragma once

// The page grid of one document: drawn, and snapped to. Major lines lie every
// majorGridSpacing points, minor lines divide each major interval into minorGridSteps
// parts; snapping always uses the minor interval. The grid starts at the page origin,
// or is shifted so that a line passes through the page centre when the delegate says
// so. Every call reads the view settings and asks the delegate afresh.
//
// The settings' setters and key-value coding accept any spacing and step count, so the
// snapper takes 72 and 4 in place of a spacing that is not positive and finite or a step
// count below 1, and a zoom level that is not positive and finite counts as 1. A family
// of lines spaced under one device pixel is not drawn. Those values would otherwise
// hang the view (endless line loops, an infinite interval) or draw millions of lines.
//
// The settings and the delegate are weak links (the comic owns its settings; key-value
// key "delegate"). Draws into the current platform::GraphicsContext. Main thread only.

#include <ZVDodudKit/Subsystems/Tools/HVSmartGridSnapperDelegate.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <memory>

class Page;
class ViewSettings;
class ZVBezierPath;

class HVSmartGridSnapper : public platform::Object {
public:
    HVSmartGridSnapper() = default;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    void initWithViewSettings(const std::shared_ptr<ViewSettings>& settings);
    std::shared_ptr<ViewSettings> viewSettings() const { return _settings.lock(); }

    std::shared_ptr<HVSmartGridSnapperDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<HVSmartGridSnapperDelegate>& delegate);

    // With snapping on, the offset corrected so that p plus it lies on the nearest minor
    // line on each axis (captured within half an interval, strictly: a point exactly
    // midway stays); otherwise the offset as given.
    virtual platform::Point guideDragOfPoint(platform::Point p, platform::Point delta);
    // Per axis the smallest correction of the four corners: the near or the far edge
    // lands on a line, whichever needs less movement (the later corner on a tie).
    virtual platform::Point guideDragOfRect(platform::Rect r, platform::Point delta);
    // For a point that may only move along the line through p in direction v: the nearest
    // crossing of that line with a grid line, without capture distance. An axis-parallel
    // or zero direction snaps as a plain point.
    platform::Point guideDragOfPoint(platform::Point p, platform::Point delta, platform::Point alongVector);

    // Minor lines, then major ones, each a white hairline under a dashed grey one, clipped
    // to the page frame; nothing unless the grid is shown.
    void drawGridOnPage(const std::shared_ptr<Page>& page);

    // The minor interval (single precision) and the grid origins of both families.
    double _snapInterval() const;
    platform::Point _minorSnapOffsetForPage(const std::shared_ptr<Page>& page);
    platform::Point _majorSnapOffsetForPage(const std::shared_ptr<Page>& page);
    // The lines of a family as one path, clipped to the page frame.
    std::shared_ptr<ZVBezierPath> _minorGridPathForPage(const std::shared_ptr<Page>& page);
    std::shared_ptr<ZVBezierPath> _majorGridPathForPage(const std::shared_ptr<Page>& page);

    // The spacing and step count snapping and drawing use (72 and 4 for unusable ones).
    float majorGridSpacing() const;
    int minorGridSteps() const;
    float zoomLevel() const;

private:
    platform::Point _snapOffsetForPage(const std::shared_ptr<Page>& page, double spacing);
    std::shared_ptr<ZVBezierPath> _gridPathForPage(const std::shared_ptr<Page>& page, double spacing,
                                                   platform::Point origin) const;

    std::weak_ptr<ViewSettings> _settings;
    std::weak_ptr<HVSmartGridSnapperDelegate> _delegate;
};
