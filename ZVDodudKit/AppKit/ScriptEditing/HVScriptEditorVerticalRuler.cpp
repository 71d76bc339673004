/*
 * Draws the marks beside the script: a line for a page heading, an icon for another stanza.
 * Drawing starts from the part of the script view that shows, turns it into a range of characters,
 * and walks that range stanza by stanza. Positions pass from the text container to the script view
 * and then to the ruler. The ruler also listens for markup changes of its parser, from
 * construction to destruction.
 */
#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptEditorVerticalRuler.h>

#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptView.h>
#include <ZVDodudKit/Model/Script/HVScriptMetaDataParser.h>
#include <ZVDodudKit/Model/Script/ScriptFragmentTypes.h>

#include <ZVAppKit/Rulers/ZVRulerView.h>
#include <ZVAppKit/Theme/ZVAppTheme.h>
#include <ZVFoundation/Services/ZVNotificationCategory.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Images/Image.h>
#include <Platform/UI/Scrolling/ScrollView.h>

#include <QSplitter>

#include <cmath>

using namespace platform;

namespace {

constexpr double MaximumIconSide = 20;

}  // namespace

// The handler captures this, so it must not outlive the ruler. The parser is held weakly, and its
// address limits the notifications to those of this script.
HVScriptEditorVerticalRuler::HVScriptEditorVerticalRuler(ScrollView* scrollView, std::shared_ptr<HVScriptMetaDataParser> parser)
    : RulerView(scrollView, RulerOrientation::Vertical), _observer(std::make_shared<Object>()), _parser(parser)
{
    setRuleThickness(Thickness);
    setReservedThicknessForMarkers(0);
    ZVNotificationCenter::defaultCenter().addObserver(
        _observer.get(), [this](Object&, const Notification&) { update(); }, HVScriptMarkupDidChangeNotification,
        category(), parser.get());
}

HVScriptEditorVerticalRuler::~HVScriptEditorVerticalRuler()
{
    // Observer and category must be the same as at registration, or the centre would keep a
    // handler that refers to a destroyed ruler.
    ZVNotificationCenter::defaultCenter().removeObserver(_observer.get(), category());
}

QString HVScriptEditorVerticalRuler::category()
{
    // The macro gives the name of the function it stands in. Written out in both constructor and
    // destructor it would give two different texts; kept here, it gives both the same category.
    return ZVNotificationCategory(__PRETTY_FUNCTION__);
}

void HVScriptEditorVerticalRuler::awakeFromNib()
{
    if (scrollView())
        setClientView(scrollView()->documentView());
}

HVScriptView* HVScriptEditorVerticalRuler::scriptView() const
{
    // Null when there is no client or the client is another kind of view; the ruler then shows
    // only its background and edges.
    return dynamic_cast<HVScriptView*>(clientView());
}

void HVScriptEditorVerticalRuler::drawHashMarksAndLabelsInRect(const Rect& rect)
{
    ZVAppTheme* theme = ZVAppTheme::sharedAppTheme();
    const double wide = width();
    setColor(theme->colorForKey(ZVRulerViewBackgroundColor));
    BezierPath::fillRect(rect);
    setColor(theme->colorForKey(ZVRulerViewForegroundColor));
    // Half a point in from the edge is the middle of the last column: x is 31.5 for a ruler 32
    // wide.
    BezierPath::strokeLineFromPoint(Point(wide - 0.5, rect.minY()), Point(wide - 0.5, rect.maxY()));
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* split = qobject_cast<QSplitter*>(w)) {
            // Panes side by side: the ruler's left edge meets the divider.
            if (split->orientation() == Qt::Horizontal) {
                setColor(theme->colorForKey(ZVAppThemeEdgeColor));
                BezierPath::strokeLineFromPoint(Point(0.5, rect.minY()), Point(0.5, rect.maxY()));
            }
            // Only the nearest splitter counts, whichever way it divides; one further out does not
            // touch this ruler's edge.
            break;
        }

    HVScriptView* view = scriptView();
    if (!view)
        return;
    // The characters of the view's visible part.
    QRect visible = view->visibleRegion().boundingRect();
    // Nothing of the view may be showing at this moment; the whole view then stands in, so that
    // the marks are still drawn.
    if (visible.isEmpty())
        visible = view->rect();
    const Point origin = view->textContainerOrigin();
    LayoutManager& layout = view->layoutManager();
    TextContainer& container = view->textContainer();
    // The layout manager counts from the container's origin, not the view's. A visible top of 500
    // with an origin of 10 is asked for as 490.
    const Range glyphs = layout.glyphRangeForBoundingRect(
        Rect(visible.x() - origin.x, visible.y() - origin.y, visible.width(), visible.height()), &container);
    const Range characters = layout.characterRangeForGlyphRange(glyphs);

    // Goes back the other way: the container's origin is added again before converting to the
    // ruler. Only the vertical place and height come from the text; the mark may use the ruler's
    // full width.
    const auto rulerRectOf = [&](Range range) {
        Rect box = layout.boundingRectForGlyphRange(layout.glyphRangeForCharacterRange(range), &container);
        const Point top = convertPointFromClient(Point(0, box.origin.y + origin.y));
        return Rect(0, top.y, wide, box.size.height);
    };
    // The loop has no step of its own, so every path through the body must move i forward. A
    // stanza that begins above the visible part is still measured whole, because its own range is
    // used and not the visible one.
    for (std::uint64_t i = characters.location; i < characters.max();) {
        const std::shared_ptr<HVScriptStanza> stanza = view->stanzaForElementInRange(Range(i, 1));
        if (!stanza) {
            i += 2;
            continue;
        }
        const Range range = stanza->stanzaRange();
        // NotFound is no position in the text, so neither a rectangle nor the next i may be worked
        // out from this range.
        if (range.location == Range::NotFound) {
            i += 2;
            continue;
        }
        GraphicsContext* context = GraphicsContext::current();
        // Keeps one stanza's colours from reaching the next. Saving and restoring hang on the same
        // test, so they stay paired when there is no current context.
        if (context)
            context->saveGState();
        const Rect box = rulerRectOf(range);
        if (stanza->isPage()) {
            // Rounded so that the line fills one row of points: a top of 99.7 gives 100, and y0 is
            // 100.5.
            const double y0 = std::round(box.origin.y) + 0.5;
            setStrokeColor(Color::whiteColor());
            BezierPath::strokeLineFromPoint(Point(0, y0 + 1), Point(wide - 2, y0 + 0.5));
            setStrokeColor(Color::darkGrayColor());
            BezierPath::strokeLineFromPoint(Point(0, y0), Point(wide - 2, y0));
        } else {
            const QString name = ZVDodudModel::iconNameForTypeName(stanza->type);
            // A type without an icon gives a null name, and no image is looked up for it; the
            // stanza is then left without a mark.
            if (const std::shared_ptr<Image> icon = name.isNull() ? nullptr : Image::imageNamed(name)) {
                const Size size = icon->size();
                if (size.width > 0 && size.height > 0) {
                    // No larger than a line or two of the script, so a long stanza's
                    // mark looks like a short one's.
                    Rect area = box.insetBy(2, 1);
                    // A box at 100 with height 80 is inset to 101 and 78, with its middle at 140.
                    // The area becomes 130 to 150, so the icon sits halfway down the stanza.
                    if (area.size.height > MaximumIconSide)
                        area = Rect(area.origin.x, area.midY() - MaximumIconSide / 2, area.size.width, MaximumIconSide);
                    const Rect fitted = ZVFitRectInRect(Rect(0, 0, size.width, size.height), area, false);
                    icon->drawInRect(fitted, Rect(), BlendMode::Normal, 1, true);
                }
            }
        }
        if (context)
            context->restoreGState();
        // Continues after the stanza just drawn, so it gets one mark however many of its
        // characters are visible. A stanza at 40 with length 20 ends at 60, and the search goes on
        // at 61.
        i = range.max() + 1;
    }
}
