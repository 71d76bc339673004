/*
 * Draws rulers for a document laid out in rows and columns of pages. Units are registered once,
 * both with the platform's ruler and in a table of its own that drawing reads.
 * invalidateHashMarks() derives the scale from the scroll view; each draw then places every page
 * by the client's page geometry and passes it to layoutRulerPage, whose marks and labels are
 * painted here. The client is the document view, and where it gives no answer, defaults stand in.
 * Drawing also updates the snapping values and the widest label seen.
 */
#include <ZVAppKit/Rulers/ZVRulerView.h>

#include <ZVAppKit/Paths/NSBezierPath+ZVAdditions.h>
#include <ZVAppKit/Rulers/RulerTicks.h>
#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/StringDrawing.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Rulers/RulerMarker.h>
#include <Platform/UI/Scrolling/ScrollView.h>

#include <cmath>
#include <mutex>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;
using platform::ValueList;
using platform::ValueMap;

namespace {

// Created at the first registration, never freed.
ValueMap& unitTable()
{
    static ValueMap* table = new ValueMap();
    return *table;
}

ValueList numbers(const std::vector<double>& values)
{
    ValueList list;
    for (double v : values)
        list.append(Value(v));
    return list;
}

}  // namespace

void ZVRulerView::initialize()
{
    // Runs for the first ruler or origin view and never again, so colours set in the theme later
    // are not overwritten. Nothing called inside may call initialize(), because re-entering
    // call_once on the same flag deadlocks.
    static std::once_flag once;
    std::call_once(once, [] {
        registerZVUnitWithName(QStringLiteral("Inches"), QStringLiteral("in"), 72, {2}, {0.5});
        // At scale 1 a centimetre is about 28.35 points; doubling until at least 60 puts labels
        // every 4 cm (113.4). The step-down entries multiply up: 0.5 gives ticks 14.2 apart, and
        // the next, 0.5 · 0.2 = 0.1, would be 2.8 apart and is not drawn.
        registerZVUnitWithName(QStringLiteral("Centimeters"), QStringLiteral("cm"), 72 / 2.54, {2}, {0.5, 0.2});
        registerZVUnitWithName(QStringLiteral("Points"), QStringLiteral("pt"), 1, {10}, {0.5});
        registerZVUnitWithName(QStringLiteral("Picas"), QStringLiteral("pc"), 12, {10}, {0.5});
        registerZVUnitWithName(QStringLiteral("Millimeters"), QStringLiteral("mm"), 72 / 25.4, {10}, {0.5, 0.2});
        ZVAppTheme* theme = ZVAppTheme::sharedAppTheme();
        theme->setColor(platform::Color::colorWithCalibratedWhite(0.4).toValue(), ZVRulerViewForegroundColor);
        theme->setColor(platform::Color::colorWithCalibratedWhite(0.9).toValue(), ZVRulerViewBackgroundColor);
    });
}

bool ZVRulerView::registerZVUnitWithName(const QString& name, const QString& abbreviation, double unitToPointsFactor,
                                         const std::vector<double>& stepUpCycle,
                                         const std::vector<double>& stepDownCycle)
{
    // Layout multiplies the spacing by the first step-up entry until it is wide enough, so that
    // entry must be greater than 1. The other step-up entries and the step-down cycle are not
    // checked.
    if (!std::isfinite(unitToPointsFactor) || unitToPointsFactor <= 0 || stepUpCycle.empty()
        || !std::isfinite(stepUpCycle.front()) || stepUpCycle.front() <= 1)
        return false;
    // The platform's ruler comes first: a unit it refuses gets no record in the table.
    if (!platform::RulerView::registerUnitWithName(name, abbreviation, unitToPointsFactor, stepUpCycle, stepDownCycle))
        return false;
    ValueMap record;
    record.insert(ZVUnitAbbreviationKey, Value(abbreviation));
    record.insert(ZVUnitConversionFactorKey, Value(float(unitToPointsFactor)));
    record.insert(ZVUnitStepUpCycleKey, Value(numbers(stepUpCycle)));
    record.insert(ZVUnitStepDownCycleKey, Value(numbers(stepDownCycle)));
    unitTable().insert(name, Value(record));
    return true;
}

ValueMap ZVRulerView::unitDictionary(const QString& name)
{
    // An unknown name gives an empty map, which _selectedUnitDictionary() relies on to detect a
    // missing record.
    return unitTable().value(name).toMap();
}

const ValueMap& ZVRulerView::_labelAttributes()
{
    // Built at the first use and shared by all rulers, so measuring and drawing of labels use the
    // same font and line height.
    static const ValueMap attributes = [] {
        ValueMap a;
        a.insert(platform::NSFontAttributeName, platform::Font::labelFontOfSize(9).toValue());
        platform::ParagraphStyle style = platform::ParagraphStyle::defaultParagraphStyle();
        style.lineSpacing = 0;
        // Limits the pitch of the digits that vertical rulers stack line by line.
        style.maximumLineHeight = 10;
        a.insert(platform::NSParagraphStyleAttributeName, style.toValue());
        return a;
    }();
    return attributes;
}

ZVRulerView::ZVRulerView(platform::ScrollView* scrollView, platform::RulerOrientation orientation)
    : platform::RulerView(scrollView, orientation)
{
    // Units and theme colours must exist before this ruler is drawn.
    initialize();
    setRuleThickness(16);
}

ZVRulerViewClient* ZVRulerView::client() const
{
    // Null when there is no document view or when it does not implement the client interface;
    // callers must test for it.
    return dynamic_cast<ZVRulerViewClient*>(documentView());
}

void ZVRulerView::invalidateHashMarks()
{
    float scale = 0;
    if (platform::ScrollView* scroll = scrollView(); scroll && scroll->documentView()) {
        const Rect frame = scroll->documentViewFrame(), bounds = scroll->documentViewBounds();
        // View units per document point along the ruler's own axis: a frame 800 wide showing
        // bounds 400 wide gives 2.
        scale = isHorizontal() ? float(frame.size.width) / float(bounds.size.width)
                               : float(frame.size.height) / float(bounds.size.height);
    }
    // Without a document view (0 ÷ 0) or with an empty one there is no scale to measure by.
    _scaleFactor = std::isfinite(scale) && scale > 0 ? scale : 0;
    // Called after the new scale is stored, so that drawing which follows uses it.
    platform::RulerView::invalidateHashMarks();
}

ValueMap ZVRulerView::_selectedUnitDictionary() const
{
    // A unit known to the platform's ruler but not registered through registerZVUnitWithName has
    // no record here, and is drawn as inches.
    const ValueMap record = unitDictionary(measurementUnits());
    return record.isEmpty() ? unitDictionary(QStringLiteral("Inches")) : record;
}

void ZVRulerView::setCenteredOrigin(bool flag)
{
    if (flag == _centeredOrigin)
        return;
    _centeredOrigin = flag;
    update();
}

void ZVRulerView::setMarkers(std::vector<std::shared_ptr<platform::RulerMarker>> markers)
{
    platform::RulerView::setMarkers(std::move(markers));
    // Reads the stored list back, since the argument has been moved from. Without markers no room
    // is kept for them.
    if (this->markers().empty())
        setReservedThicknessForMarkers(0);
}

// ---- The client's pages

Size ZVRulerView::_pageSizeInPoints() const
{
    // Falls back in two cases: there is no client, or the client returns no size.
    if (ZVRulerViewClient* c = client())
        if (auto size = c->pageSizeInPoints())
            return *size;
    return platform::ScrollView::documentBoundsOf(documentView()).size;
}

Point ZVRulerView::_pageOrigin() const
{
    if (ZVRulerViewClient* c = client())
        if (auto origin = c->pageOrigin())
            return *origin;
    return platform::ScrollView::documentBoundsOf(documentView()).origin;
}

float ZVRulerView::_pageHorizontalGutterInPoints() const
{
    ZVRulerViewClient* c = client();
    const auto gutter = c ? c->pageHorizontalGutterInPoints() : std::nullopt;
    return gutter.value_or(10.0f);
}

float ZVRulerView::_pageVerticalGutterInPoints() const
{
    ZVRulerViewClient* c = client();
    const auto gutter = c ? c->pageVerticalGutterInPoints() : std::nullopt;
    return gutter.value_or(10.0f);
}

std::int32_t ZVRulerView::_pageRows() const
{
    ZVRulerViewClient* c = client();
    const auto rows = c ? c->pageRows() : std::nullopt;
    // A missing answer means a single row. A count of zero or less is passed on, and the drawing
    // loop then runs for no page.
    return rows.value_or(1);
}

std::int32_t ZVRulerView::_pageColumns() const
{
    ZVRulerViewClient* c = client();
    const auto columns = c ? c->pageColumns() : std::nullopt;
    return columns.value_or(1);
}

// ---- Drawing

void ZVRulerView::drawHashMarksAndLabelsInRect(const Rect& rect)
{
    ZVAppTheme* theme = ZVAppTheme::sharedAppTheme();
    // The background has to be painted first, as it covers the whole dirty area.
    platform::setColor(theme->colorForKey(ZVRulerViewBackgroundColor));
    platform::BezierPath::fillRect(rect);
    const double t = ruleThickness();
    if (isHorizontal()) {
        _strokeTopEdgeIfNecessaryInRect(rect);
        // Set after the top edge, which changes the current colour. The mark functions set no
        // colour themselves and inherit this one.
        platform::setColor(theme->colorForKey(ZVRulerViewForegroundColor));
        // Half a point inside the ruler's edge: with thickness 16 the line is centred on 15.5 and
        // a one-point stroke covers 15 to 16.
        platform::BezierPath::strokeLineFromPoint(Point(rect.minX(), t - 0.5), Point(rect.maxX(), t - 0.5));
        _drawHorizontalMarksAndLabelsInRect(rect);
    } else {
        platform::setColor(theme->colorForKey(ZVRulerViewForegroundColor));
        platform::BezierPath::strokeLineFromPoint(Point(t - 0.5, rect.minY()), Point(t - 0.5, rect.maxY()));
        _drawVerticalMarksAndLabelsInRect(rect);
    }
}

void ZVRulerView::drawMarkersInRect(const Rect& rect)
{
    for (const auto& marker : markers())
        marker->drawRect(rect);
}

void ZVRulerView::_strokeTopEdgeIfNecessaryInRect(const Rect& rect)
{
    const QWidget* content = window();
    // Without a window, or with the ruler's top at the very top of the window, no edge is stroked.
    if (!content || mapTo(content, QPoint(0, 0)).y() == 0)
        return;
    platform::setColor(ZVAppTheme::sharedAppTheme()->colorForKey(ZVAppThemeEdgeColor));
    ZVAppKit::strokeSharpLineFromPoint(Point(rect.minX(), 0), Point(rect.maxX(), 0));
}

void ZVRulerView::_drawHorizontalRulerMarkAtOffset(int offset, float length)
{
    const double t = ruleThickness();
    // Marks grow from the baseline edge into the ruler: with thickness 16, length 8 spans 8 to 16
    // and length 16 spans it all. The added 0.5 centres the stroke on the whole-number position.
    platform::BezierPath::strokeLineFromPoint(Point(offset + 0.5, t - length), Point(offset + 0.5, t));
}

void ZVRulerView::_drawVerticalRulerMarkAtOffset(int offset, float length)
{
    const double t = ruleThickness();
    platform::BezierPath::strokeLineFromPoint(Point(t - length, offset + 0.5), Point(t, offset + 0.5));
}

void ZVRulerView::_drawHorizontalMarksAndLabelsInRect(const Rect& rect)
{
    const Size page = _pageSizeInPoints();
    const float x0 = float(convertPointFromClient(_pageOrigin()).x);
    for (std::int32_t c = 0; c < _pageColumns(); ++c) {
        // Pages repeat every gutter plus page width, scaled. With scale 2, width 600, gutter 10
        // and x0 = 0, column 1 gets 2 · 610 - 1 = 1219. The 1 taken off here is added back by
        // layoutRulerPage when it computes the page's start.
        const float offset = _scaleFactor * float(c) * (_pageHorizontalGutterInPoints() + float(page.width)) + x0 - 1;
        _drawHorizontalPageMarksAndLabelsInRect(rect, offset, c);
    }
}

void ZVRulerView::_drawVerticalMarksAndLabelsInRect(const Rect& rect)
{
    const Size page = _pageSizeInPoints();
    const float y0 = float(convertPointFromClient(_pageOrigin()).y);
    for (std::int32_t r = 0; r < _pageRows(); ++r) {
        // Same spacing rule as for columns, but with the page height and the vertical gutter.
        const float offset = _scaleFactor * float(r) * (_pageVerticalGutterInPoints() + float(page.height)) + y0 - 1;
        _drawVerticalPageMarksAndLabelsInRect(rect, offset, r);
    }
}

void ZVRulerView::_drawHorizontalPageMarksAndLabelsInRect(const Rect& rect, float offset, std::int32_t)
{
    drawPage(rect, offset, false);
}

void ZVRulerView::_drawVerticalPageMarksAndLabelsInRect(const Rect& rect, float offset, std::int32_t)
{
    drawPage(rect, offset, true);
}

void ZVRulerView::drawPage(const Rect& rect, float offset, bool vertical)
{
    const ValueMap unit = _selectedUnitDictionary();
    const ValueList up = unit.value(ZVUnitStepUpCycleKey).toList();
    ZVAppKit::RulerPageInput in;
    in.scale = _scaleFactor;
    in.pointsPerUnit = unit.value(ZVUnitConversionFactorKey).toFloat();
    // Only the first entry is used. With an empty cycle the 0 makes layoutRulerPage report the
    // page as not drawn.
    in.stepUp = up.isEmpty() ? 0 : up.front().toFloat();
    for (const Value& g : unit.value(ZVUnitStepDownCycleKey).toList())
        in.stepDown.push_back(g.toFloat());
    in.originOffset = float(originOffset());
    in.pageOffset = offset;
    const Size page = _pageSizeInPoints();
    in.pageLength = float(vertical ? page.height : page.width);
    in.rectMin = float(vertical ? rect.minY() : rect.minX());
    in.rectLength = float(vertical ? rect.height() : rect.width());
    in.centeredOrigin = _centeredOrigin;
    in.vertical = vertical;
    in.thickness = float(ruleThickness());

    const ValueMap& attributes = _labelAttributes();
    auto labelWidth = [&](const QString& text) {
        // Vertical labels are stacked, so their extent along the ruler is estimated at 9 per
        // digit: "120" counts as 27. Horizontal labels are measured with the attributes they are
        // drawn in.
        return vertical ? 9.0f * float(text.size())
                        : float(platform::drawingSize(platform::AttributedString(text, attributes)).width);
    };
    auto needsToDraw = [&](float p) {
        // Tests a strip reaching 100 units on from the label's mark, so a label whose mark lies
        // before the dirty area is still drawn when its text may reach into it.
        return vertical ? needsToDrawRect(Rect(0, p, width(), 100)) : needsToDrawRect(Rect(p, 0, 100, height()));
    };
    // _largestLabelLength is passed by reference and carried from page to page, so labels of
    // earlier pages influence the tick lengths of later ones.
    const ZVAppKit::RulerPageMarks marks = ZVAppKit::layoutRulerPage(in, _largestLabelLength, labelWidth, needsToDraw);
    if (!marks.drawn)
        return;
    // Reached only for a page that was drawn; otherwise the former values stay. For inches at
    // scale 1 without a centred origin, ticks halve from 36 to 18 to 9 points, so the interval is
    // 9 and the offset 0.
    _snapInterval = marks.snapInterval;
    _snapOffset = marks.snapOffset;

    for (const ZVAppKit::RulerMark& mark : marks.marks) {
        if (vertical)
            _drawVerticalRulerMarkAtOffset(mark.position, mark.length);
        else
            _drawHorizontalRulerMarkAtOffset(mark.position, mark.length);
    }
    // Needed to clip the labels; without a current context the labels are left out.
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context)
        return;
    const double t = ruleThickness();
    const double w = marks.end - marks.start;
    for (const ZVAppKit::RulerLabel& label : marks.labels) {
        // Saved and restored around each label, so that its clip does not carry over to the next
        // label or to later drawing.
        context->saveGState();
        if (vertical) {
            // One digit under the other.
            QString stacked;
            // U+2028 is Unicode's line separator: it breaks the line without starting a new
            // paragraph. "120" becomes three lines.
            for (qsizetype i = 0; i < label.text.size(); ++i)
                stacked += (i ? QString(QChar(0x2028)) : QString()) + label.text.at(i);
            // Keeps a label near the page's end from running into the gutter or the next page.
            context->clipToRect(Rect(0, marks.start, t, w));
            platform::drawInRect(platform::AttributedString(stacked, attributes), Rect(1.0, label.position + 2.5, 9, 100));
        } else {
            context->clipToRect(Rect(marks.start, 0, w, t));
            // The shift of 2.5 along the ruler keeps the text clear of the label's own mark.
            platform::drawAtPoint(platform::AttributedString(label.text, attributes), Point(label.position + 2.5, 1.0));
        }
        context->restoreGState();
    }
}

// ---- Input

void ZVRulerView::mouseDown(const platform::Event& event)
{
    ZVRulerViewClient* c = client();
    // No client, or a client without an answer, counts as a refusal and leaves the click to the
    // platform's ruler. When the client agrees, it receives the event and the platform's handling
    // is skipped.
    if (c && c->rulerViewShouldAllowGuidelineCreation(this).value_or(false)) {
        c->rulerViewDidBeginDragOfGuideline(this, event);
        return;
    }
    platform::RulerView::mouseDown(event);
}
