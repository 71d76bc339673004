#pragma once

// The ruler of the program's scroll views. It measures a document of pages side by
// side and row under row: every page gets its own scale, starting at 0 on the page's
// edge (or its centre), numbered at least 60 view units apart with finer ticks at least
// 6 apart (RulerTicks.h), in one of five registered units. It records the spacing of
// its finest ticks so the client can snap dragged guides to them, and hands a press in
// the ruler to its client to begin a new guide. The client describes its pages through
// ZVRulerViewClient; without it the whole document view is one page.
//
// Colours come from the theme at each draw (ZVRulerViewForegroundColor,
// ZVRulerViewBackgroundColor, ZVAppThemeEdgeColor).
//
// Main thread only.

#include <ZVAppKit/Rulers/ZVRulerViewClient.h>

#include <Platform/Core/Value.h>
#include <Platform/UI/Rulers/RulerView.h>

#include <QString>

#include <cstdint>
#include <vector>

inline const QString ZVRulerViewForegroundColor = QStringLiteral("ZVRulerViewForegroundColor");
inline const QString ZVRulerViewBackgroundColor = QStringLiteral("ZVRulerViewBackgroundColor");
// The keys of a unit record.
inline const QString ZVUnitAbbreviationKey = QStringLiteral("ZVUnitAbbreviationKey");
inline const QString ZVUnitConversionFactorKey = QStringLiteral("ZVUnitConversionFactorKey");
inline const QString ZVUnitStepUpCycleKey = QStringLiteral("ZVUnitStepUpCycleKey");
inline const QString ZVUnitStepDownCycleKey = QStringLiteral("ZVUnitStepDownCycleKey");

class ZVRulerView : public platform::RulerView {
public:
    // Registers the five units (inches, centimetres, points, picas, millimetres) and
    // stores the two ruler colours in the theme; once per process.
    static void initialize();
    // Stores the unit record under the name (replacing one) and registers the unit
    // with the platform's rulers. Refused (false) for a factor that is not a positive
    // number or a first step-up factor not above 1 (marks could never reach their
    // spacing), and for cycles the platform refuses.
    static bool registerZVUnitWithName(const QString& name, const QString& abbreviation, double unitToPointsFactor,
                                       const std::vector<double>& stepUpCycle, const std::vector<double>& stepDownCycle);
    // The record of a registered unit; empty for another name.
    static platform::ValueMap unitDictionary(const QString& name);
    // Labels: the label font at 9 points, line spacing 0, lines at most 10 high.
    static const platform::ValueMap& _labelAttributes();

    ZVRulerView(platform::ScrollView* scrollView, platform::RulerOrientation orientation);

    bool isOpaque() const override { return true; }
    // The rule alone: no room kept for markers or an accessory.
    double requiredThickness() const override { return ruleThickness(); }
    double reservedThicknessForAccessoryView() const override { return 0; }
    // The view measured (the client): the platform's client view or the document view.
    QWidget* documentView() const { return clientView(); }

    // The scale from the scroll view's document view: frame over bounds along the
    // ruler; 0 (no scale, nothing measured) when that is not a positive number.
    void invalidateHashMarks() override;
    float scaleFactor() const { return _scaleFactor; }
    // The record of the measurement units; inches when they name no registered unit.
    platform::ValueMap _selectedUnitDictionary() const;

    bool centeredOrigin() const { return _centeredOrigin; }
    void setCenteredOrigin(bool flag);

    // Without markers, no room is kept for them.
    void setMarkers(std::vector<std::shared_ptr<platform::RulerMarker>> markers) override;

    void drawHashMarksAndLabelsInRect(const platform::Rect& rect) override;
    void drawMarkersInRect(const platform::Rect& rect) override;

    // A press offered to the client for a new guide; otherwise the platform's ruler.
    void mouseDown(const platform::Event& event) override;

    // The spacing and offset of the finest ticks last drawn, in document points.
    float snapInterval() const { return _snapInterval; }
    float snapOffset() const { return _snapOffset; }
    float largestLabelLength() const { return _largestLabelLength; }

    // ---- The client's page layout, with the fallbacks.
    platform::Size _pageSizeInPoints() const;
    platform::Point _pageOrigin() const;
    float _pageHorizontalGutterInPoints() const;
    float _pageVerticalGutterInPoints() const;
    std::int32_t _pageRows() const;
    std::int32_t _pageColumns() const;

private:
    ZVRulerViewClient* client() const;
    void _strokeTopEdgeIfNecessaryInRect(const platform::Rect& rect);
    void _drawHorizontalRulerMarkAtOffset(int offset, float length);
    void _drawVerticalRulerMarkAtOffset(int offset, float length);
    void _drawHorizontalMarksAndLabelsInRect(const platform::Rect& rect);
    void _drawVerticalMarksAndLabelsInRect(const platform::Rect& rect);
    void _drawHorizontalPageMarksAndLabelsInRect(const platform::Rect& rect, float offset, std::int32_t column);
    void _drawVerticalPageMarksAndLabelsInRect(const platform::Rect& rect, float offset, std::int32_t row);
    void drawPage(const platform::Rect& rect, float offset, bool vertical);

    float _scaleFactor = 0;
    float _largestLabelLength = 0;
    float _snapInterval = 0;
    float _snapOffset = 0;
    bool _centeredOrigin = false;
};
