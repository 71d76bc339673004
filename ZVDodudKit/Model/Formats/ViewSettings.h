#pragma once

// How one document is shown and edited, stored with the comic so that it reopens as it
// was left: zoom, grid and snapping, smart and ruler guides, two pages per row, and the
// panes of the document window. Any other key is kept in "otherProperties" and stored
// with it.
//
// The alignment guides have no state of their own: "showAlignmentGuides" is
// "sglEnabled". Every setter and guide operation announces its key to observers; the
// object posts nothing itself. Main thread only.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>

#include <cstddef>
#include <cstdint>

class ViewSettings : public platform::Object {
public:
    // A new document's settings: zoom 1, grid of 72 points in 4 steps (hidden, no
    // snapping), smart guides on, every pane shown, no ruler guides.
    ViewSettings() = default;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    void encodeWithCoder(platform::Coder& coder) const override;
    // A grid spacing or step count that is not positive reads as 72 and 4: the snapping
    // interval and the grid drawing divide by them.
    bool initWithCoder(platform::Coder& coder) override;

    float majorGridSpacing() const { return _majorGridSpacing; }
    void setMajorGridSpacing(float spacing);
    std::int32_t minorGridSteps() const { return _minorGridSteps; }
    void setMinorGridSteps(std::int32_t steps);
    bool layoutsAndPhotosShown() const { return _layoutsAndPhotosShown; }
    void setLayoutsAndPhotosShown(bool shown);
    bool pagesAndStylesShown() const { return _pagesAndStylesShown; }
    void setPagesAndStylesShown(bool shown);
    bool showAlignmentGuides() const { return sglEnabled(); }
    void setShowAlignmentGuides(bool show);
    bool showGrid() const { return _showGrid; }
    void setShowGrid(bool show);
    bool snapToGrid() const { return _snapToGrid; }
    void setSnapToGrid(bool snap);
    float zoomLevel() const { return _zoomLevel; }
    void setZoomLevel(float zoom);

    // Ruler guides, page coordinates. The to-many accessors announce each change of the
    // list to observers of "horizontalGuides" / "verticalGuides"; the editing operations
    // go through them. An index beyond the list is a programming error.
    std::size_t countOfHorizontalGuides() const { return std::size_t(_horizontalGuides.size()); }
    void insertObjectInHorizontalGuidesAtIndex(const platform::Value& position, std::size_t index);
    void removeObjectFromHorizontalGuidesAtIndex(std::size_t index);
    void replaceObjectInHorizontalGuidesAtIndex(std::size_t index, const platform::Value& position);
    void addHorizontalGuide(float position);
    void setHorizontalGuideAtIndex(std::size_t index, float position);
    void removeHorizontalGuideAtIndex(std::size_t index);
    std::size_t countOfVerticalGuides() const { return std::size_t(_verticalGuides.size()); }
    void insertObjectInVerticalGuidesAtIndex(const platform::Value& position, std::size_t index);
    void removeObjectFromVerticalGuidesAtIndex(std::size_t index);
    void replaceObjectInVerticalGuidesAtIndex(std::size_t index, const platform::Value& position);
    void addVerticalGuide(float position);
    void setVerticalGuideAtIndex(std::size_t index, float position);
    void removeVerticalGuideAtIndex(std::size_t index);
    // Removes every guide, one removal at index 0 at a time, horizontal ones first.
    void clearManualGuides();

    // Keys that are not built in live in "otherProperties"; nil removes one.
    platform::Value valueForUndefinedKey(QStringView key) const override;
    void setValueForUndefinedKey(const platform::Value& value, QStringView key) override;
    // Whether the key is one of the settings' own.
    static bool isBuiltinProperty(QStringView key);
    platform::Value objectForKeyedSubscript(QStringView key) const;
    void setObjectForKeyedSubscript(const platform::Value& value, QStringView key);

    bool sglEnabled() const { return _sglEnabled; }
    void setSglEnabled(bool enabled);
    bool manualGuidesLocked() const { return _manualGuidesLocked; }
    void setManualGuidesLocked(bool locked);
    const platform::ValueList& horizontalGuides() const { return _horizontalGuides; }
    void setHorizontalGuides(const platform::ValueList& guides);
    const platform::ValueList& verticalGuides() const { return _verticalGuides; }
    void setVerticalGuides(const platform::ValueList& guides);
    bool twoPagesPerRowMode() const { return _twoPagesPerRowMode; }
    void setTwoPagesPerRowMode(bool mode);
    bool scriptVisible() const { return _scriptVisible; }
    void setScriptVisible(bool visible);
    bool dodudVisible() const { return _dodudVisible; }
    void setDodudVisible(bool visible);
    bool scriptVerticalLayout() const { return _scriptVerticalLayout; }
    void setScriptVerticalLayout(bool vertical);
    bool elementsWellShown() const { return _elementsWellShown; }
    void setElementsWellShown(bool shown);
    const platform::ValueMap& otherProperties() const { return _otherProperties; }
    void setOtherProperties(const platform::ValueMap& properties);

    static constexpr float DefaultMajorGridSpacing = 72.0f;
    static constexpr std::int32_t DefaultMinorGridSteps = 4;

private:
    float _zoomLevel = 1.0f;
    bool _snapToGrid = false;
    bool _showGrid = false;
    float _majorGridSpacing = DefaultMajorGridSpacing;
    std::int32_t _minorGridSteps = DefaultMinorGridSteps;
    bool _layoutsAndPhotosShown = true;
    bool _pagesAndStylesShown = true;
    bool _elementsWellShown = true;
    bool _scriptVerticalLayout = false;
    bool _scriptVisible = true;
    bool _dodudVisible = true;
    bool _sglEnabled = true;
    platform::ValueList _horizontalGuides;
    platform::ValueList _verticalGuides;
    bool _manualGuidesLocked = false;
    bool _twoPagesPerRowMode = false;
    platform::ValueMap _otherProperties;
};
