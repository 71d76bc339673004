// The program's ruler over a scroll view's document: its units (and the units it
// refuses), its scale from the document view (none before it is asked, none without a
// document), the marks of each page drawn where the client's pages lie, a press handed
// to a client that drags a guide out (snapped to the finest ticks) and removes it when
// it is dropped back on the ruler, a press elsewhere left to the platform's ruler
// (dragging markers, removing a removable one dragged off), the tab, margin and indent
// markers of a paragraph.

#include <ZVAppKit/Rulers/ZVRulerView+TextLayoutMarkerSupport.h>
#include <ZVAppKit/Rulers/ZVRulerView.h>
#include <ZVAppKit/Rulers/ZVVerticalLayoutManager+ZVRulerView.h>

#include <ZVGraphicsKit/Text/ZVVerticalLayoutManager.h>

#include <Platform/UI/Events/DragSession.h>
#include <Platform/UI/Images/Image.h>
#include <Platform/UI/Rulers/RulerMarker.h>
#include <Platform/UI/Scrolling/ScrollView.h>

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// A page of the document: flipped, its bounds optionally a scale of its widget, its
// pages and guides as the comic view keeps them.
class Page : public platform::View,
             public platform::DocumentBounds,
             public ZVRulerViewClient,
             public platform::DragSessionClient {
public:
    Page(Size widget, Size document) : m_document(document)
    {
        resize(int(widget.width), int(widget.height));
    }
    bool isFlipped() const override { return true; }
    Rect documentBounds() const override { return Rect(Point(), m_document); }

    std::optional<Size> pageSizeInPoints() const override { return pageSize; }
    std::optional<std::int32_t> pageColumns() const override { return columns; }
    std::optional<bool> rulerViewShouldAllowGuidelineCreation(ZVRulerView*) override { return allowGuides; }
    void rulerViewDidBeginDragOfGuideline(ZVRulerView* ruler, const Event& press) override
    {
        m_ruler = ruler;
        ruler->beginDragSession(std::make_shared<platform::DragSession>(*this, nullptr), press);
    }

    // A vertical guide from the horizontal ruler, snapped to its finest ticks.
    void dragSessionBegan(const Event& press) override { guides.push_back(snapped(press)); }
    void dragSessionMoved(const Event& event) override { guides.back() = snapped(event); }
    void dragSessionEnded(const Event& release) override
    {
        const QPoint inRuler = m_ruler->mapFromGlobal(window()->mapToGlobal(
            QPoint(int(release.locationInWindow().x), int(release.locationInWindow().y))));
        if (m_ruler->rect().contains(inRuler))
            guides.pop_back();   // dropped back on the ruler
        else
            guides.back() = snapped(release);
    }

    std::optional<Size> pageSize;
    std::optional<std::int32_t> columns;
    std::optional<bool> allowGuides;
    std::vector<double> guides;

private:
    double snapped(const Event& e) const
    {
        const Point p = platform::ScrollView::widgetPointToDocument(this, QPointF(mapFromGlobal(window()->mapToGlobal(
            QPoint(int(e.locationInWindow().x), int(e.locationInWindow().y))))));
        const double interval = m_ruler->snapInterval(), offset = m_ruler->snapOffset();
        return offset + std::round((p.x - offset) / interval) * interval;
    }

    Size m_document;
    ZVRulerView* m_ruler = nullptr;
};

class RulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ScrollView::setRulerViewClass(
            [](platform::ScrollView* scroll, platform::RulerOrientation o) { return new ZVRulerView(scroll, o); });
    }
    void TearDown() override { platform::ScrollView::setRulerViewClass({}); }

    // A scroll view with both rulers over a page (widget size, document size).
    void makeScrollView(Size widget, Size document)
    {
        scroll = std::make_unique<platform::ScrollView>();
        page = new Page(widget, document);
        scroll->setDocumentView(page);
        scroll->setHasHorizontalRuler(true);
        scroll->setHasVerticalRuler(true);
        scroll->setRulersVisible(true);
        scroll->resize(520, 420);
        scroll->show();
        horizontal = static_cast<ZVRulerView*>(scroll->horizontalRulerView());
        vertical = static_cast<ZVRulerView*>(scroll->verticalRulerView());
        horizontal->invalidateHashMarks();
        vertical->invalidateHashMarks();
    }

    Event mouse(EventType type, QWidget* in, QPointF at) const
    {
        const QPointF w = in->mapTo(in->window(), at);
        return Event::mouseEvent(type, Point(w.x(), w.y()), 0, 0, in->window());
    }

    std::unique_ptr<platform::ScrollView> scroll;
    Page* page = nullptr;
    ZVRulerView* horizontal = nullptr;
    ZVRulerView* vertical = nullptr;
};

// Whether the ruler's picture has a foreground mark crossing row `y` at column `x`.
bool markAt(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 170;
}

TEST_F(RulerTest, FiveUnitsAndTheUnitsItRefuses)
{
    ZVRulerView::initialize();
    struct Unit {
        const char* name;
        const char* abbreviation;
        double factor;
        int up;
        int downs;
    };
    const Unit units[] = {{"Inches", "in", 72, 2, 1},
                          {"Centimeters", "cm", 72 / 2.54, 2, 2},
                          {"Points", "pt", 1, 10, 1},
                          {"Picas", "pc", 12, 10, 1},
                          {"Millimeters", "mm", 72 / 25.4, 10, 2}};
    for (const Unit& u : units) {
        const platform::ValueMap record = ZVRulerView::unitDictionary(QString::fromLatin1(u.name));
        ASSERT_FALSE(record.isEmpty()) << u.name;
        EXPECT_EQ(record.value(ZVUnitAbbreviationKey).toString(), QString::fromLatin1(u.abbreviation));
        EXPECT_EQ(record.value(ZVUnitConversionFactorKey).toFloat(), float(u.factor));   // single precision
        EXPECT_EQ(record.value(ZVUnitStepUpCycleKey).toList().front().toInt(), u.up);
        EXPECT_EQ(record.value(ZVUnitStepDownCycleKey).toList().size(), u.downs);
        EXPECT_TRUE(platform::RulerView::unitNamed(QString::fromLatin1(u.name)));
    }
    // Marks could never reach their spacing with these.
    EXPECT_FALSE(ZVRulerView::registerZVUnitWithName(QStringLiteral("Flat"), QStringLiteral("f"), 1, {1}, {0.5}));
    EXPECT_FALSE(ZVRulerView::registerZVUnitWithName(QStringLiteral("Shrinking"), QStringLiteral("s"), 1, {0.5}, {0.5}));
    EXPECT_FALSE(ZVRulerView::registerZVUnitWithName(QStringLiteral("Nothing"), QStringLiteral("n"), 0, {2}, {0.5}));
    EXPECT_FALSE(ZVRulerView::registerZVUnitWithName(QStringLiteral("NaN"), QStringLiteral("n"), std::nan(""), {2}, {0.5}));
    EXPECT_TRUE(ZVRulerView::unitDictionary(QStringLiteral("Flat")).isEmpty());
    EXPECT_FALSE(platform::RulerView::unitNamed(QStringLiteral("Flat")));

    makeScrollView(Size(400, 300), Size(400, 300));
    EXPECT_FALSE(horizontal->setMeasurementUnits(QStringLiteral("Flat")));
    EXPECT_TRUE(horizontal->setMeasurementUnits(QStringLiteral("Millimeters")));
    EXPECT_EQ(horizontal->_selectedUnitDictionary().value(ZVUnitAbbreviationKey).toString(), QStringLiteral("mm"));
    // A unit only the platform's rulers know draws in inches.
    ASSERT_TRUE(platform::RulerView::registerUnitWithName(QStringLiteral("Furlongs"), QStringLiteral("fur"), 570240,
                                                          {10}, {0.5}));
    ASSERT_TRUE(horizontal->setMeasurementUnits(QStringLiteral("Furlongs")));
    EXPECT_EQ(horizontal->_selectedUnitDictionary().value(ZVUnitAbbreviationKey).toString(), QStringLiteral("in"));
}

TEST_F(RulerTest, ScaleFromTheDocumentView)
{
    platform::ScrollView empty;
    empty.setHasHorizontalRuler(true);
    empty.setRulersVisible(true);
    empty.resize(300, 200);
    auto* ruler = static_cast<ZVRulerView*>(empty.horizontalRulerView());
    EXPECT_EQ(ruler->scaleFactor(), 0);   // not asked yet
    ruler->invalidateHashMarks();          // no document view: 0 ÷ 0
    EXPECT_EQ(ruler->scaleFactor(), 0);
    const QImage drawn = ruler->grab().toImage();   // draws the strip, no marks, and returns
    EXPECT_EQ(drawn.width(), ruler->width());
    EXPECT_EQ(ruler->snapInterval(), 0);

    makeScrollView(Size(800, 600), Size(400, 200));
    EXPECT_FLOAT_EQ(horizontal->scaleFactor(), 2);
    EXPECT_FLOAT_EQ(vertical->scaleFactor(), 3);
    EXPECT_EQ(horizontal->requiredThickness(), 16);
    EXPECT_EQ(horizontal->height(), 16);
    EXPECT_EQ(vertical->width(), 16);
}

TEST_F(RulerTest, EveryPageHasItsOwnScale)
{
    makeScrollView(Size(900, 300), Size(900, 300));
    horizontal->setMeasurementUnits(QStringLiteral("Points"));
    page->pageSize = Size(200, 150);
    page->columns = 2;
    QImage image = horizontal->grab().toImage();
    // The document starts at the ruler's left end: labels 0 at each page's edge, the
    // second page 200 + 10 (the default gutter) further on; ticks every 10 between.
    EXPECT_TRUE(markAt(image, 0, 3));
    EXPECT_TRUE(markAt(image, 100, 3));
    EXPECT_TRUE(markAt(image, 210, 3));
    EXPECT_TRUE(markAt(image, 310, 3));
    EXPECT_FALSE(markAt(image, 205, 3));
    EXPECT_TRUE(markAt(image, 220, 14));   // a tick
    EXPECT_FALSE(markAt(image, 220, 3));
    EXPECT_FALSE(markAt(image, 450, 14));  // beyond the second page: nothing
    EXPECT_FLOAT_EQ(horizontal->snapInterval(), 10);

    page->columns = 0;   // no pages: the strip and its line only
    image = horizontal->grab().toImage();
    for (int x : {0, 100, 210})
        EXPECT_FALSE(markAt(image, x, 3)) << x;
    EXPECT_TRUE(markAt(image, 50, 15));   // the line along the document's edge

    // A client that answers nothing: one page the size of its bounds.
    page->pageSize.reset();
    page->columns.reset();
    image = horizontal->grab().toImage();
    EXPECT_TRUE(markAt(image, 0, 3));
    EXPECT_TRUE(markAt(image, 100, 3));
    EXPECT_TRUE(markAt(image, 400, 3));
    ASSERT_GT(image.width(), 400);

    // The vertical ruler numbers the page from its top downwards.
    vertical->setMeasurementUnits(QStringLiteral("Points"));
    image = vertical->grab().toImage();
    EXPECT_TRUE(markAt(image, 3, 0));
    EXPECT_TRUE(markAt(image, 3, 100));
    EXPECT_TRUE(markAt(image, 14, 10));
}

TEST_F(RulerTest, AGuideDraggedOutAndDroppedBackIsRemoved)
{
    makeScrollView(Size(600, 400), Size(600, 400));
    horizontal->setMeasurementUnits(QStringLiteral("Points"));
    horizontal->grab();   // drawn once: the snap interval is known
    ASSERT_FLOAT_EQ(horizontal->snapInterval(), 10);
    page->allowGuides = true;
    platform::EventRouter& router = horizontal->eventRouter();

    // Out onto the page: kept, snapped to the ticks.
    router.dispatch(mouse(EventType::LeftMouseDown, horizontal, QPointF(100, 8)));
    ASSERT_EQ(page->guides.size(), 1u);
    router.dispatch(mouse(EventType::LeftMouseDragged, page, QPointF(131, 60)));
    EXPECT_EQ(page->guides.back(), 130);
    router.dispatch(mouse(EventType::LeftMouseUp, page, QPointF(136.2, 90)));
    EXPECT_EQ(page->guides, std::vector<double>{140});

    // Out and back onto the ruler: removed.
    router.dispatch(mouse(EventType::LeftMouseDown, horizontal, QPointF(200, 8)));
    router.dispatch(mouse(EventType::LeftMouseDragged, page, QPointF(250, 80)));
    ASSERT_EQ(page->guides.size(), 2u);
    router.dispatch(mouse(EventType::LeftMouseUp, horizontal, QPointF(260, 6)));
    EXPECT_EQ(page->guides, std::vector<double>{140});
}

TEST_F(RulerTest, APressTheClientDoesNotTakeGoesToThePlatformsRuler)
{
    makeScrollView(Size(600, 400), Size(600, 400));
    auto tab = ZVAppKit::leftTabMarkerWithRulerView(horizontal, 100);
    tab->setRemovable(true);
    horizontal->setMarkers({tab});
    const Rect r = tab->imageRectInRuler();
    const QPointF on(r.midX(), r.midY());
    platform::EventRouter& router = horizontal->eventRouter();
    for (std::optional<bool> allow : {std::optional<bool>(), std::optional<bool>(false)}) {
        SCOPED_TRACE(allow ? "refuses guides" : "does not answer");
        page->allowGuides = allow;
        tab->setMarkerLocation(100);
        router.dispatch(mouse(EventType::LeftMouseDown, horizontal, on));
        router.dispatch(mouse(EventType::LeftMouseDragged, horizontal, on + QPointF(30, 0)));
        router.dispatch(mouse(EventType::LeftMouseUp, horizontal, on + QPointF(40, 0)));
        EXPECT_TRUE(page->guides.empty());
        EXPECT_NEAR(tab->markerLocation(), 140, 1e-9);   // the platform's ruler moved the marker
        EXPECT_EQ(horizontal->markers().size(), 1u);
    }
    // Dragged well off the ruler, a removable marker goes.
    const Rect moved = tab->imageRectInRuler();
    router.dispatch(mouse(EventType::LeftMouseDown, horizontal, QPointF(moved.midX(), moved.midY())));
    router.dispatch(mouse(EventType::LeftMouseUp, page, QPointF(moved.midX(), 120)));
    EXPECT_TRUE(horizontal->markers().empty());
}

TEST_F(RulerTest, MarkerPicturesAndOrigins)
{
    makeScrollView(Size(600, 400), Size(600, 400));
    using Factory = std::shared_ptr<platform::RulerMarker> (*)(platform::RulerView*, float);
    const std::tuple<const char*, Factory, const char*, double> markers[] = {
        {"left tab", ZVAppKit::leftTabMarkerWithRulerView, "RulerTabLeft", 4},
        {"right tab", ZVAppKit::rightTabMarkerWithRulerView, "RulerTabRight", 5},
        {"centre tab", ZVAppKit::centerTabMarkerWithRulerView, "RulerTabCenter", 4.5},
        {"decimal tab", ZVAppKit::decimalTabMarkerWithRulerView, "RulerTabDecimal", 4.5},
        {"left margin", ZVAppKit::leftMarginMarkerWithRulerView, "RulerParaMargin", 4.5},
        {"right margin", ZVAppKit::rightMarginMarkerWithRulerView, "RulerParaMargin", 4.5},
        {"first indent", ZVAppKit::firstIndentMarkerWithRulerView, "RulerFirstParaLine", 4.5},
        {"left indent", ZVAppKit::leftIndentMarkerWithRulerView, "RulerParaMargin", 4.5},
        {"right indent", ZVAppKit::rightIndentMarkerWithRulerView, "RulerParaMargin", 4.5},
    };
    for (const auto& [name, make, image, originX] : markers) {
        SCOPED_TRACE(name);
        const auto marker = make(horizontal, 123.5f);
        ASSERT_TRUE(marker->image());
        EXPECT_EQ(marker->image(), platform::Image::imageNamed(QString::fromLatin1(image)));
        EXPECT_EQ(marker->image()->size(), Size(9, 9));
        EXPECT_EQ(marker->imageOrigin(), Point(originX, 0));
        EXPECT_EQ(marker->markerLocation(), 123.5);
        EXPECT_EQ(marker->ruler(), horizontal);
        // The picture stands on the ruler's edge next to the document, its origin on the spot.
        EXPECT_EQ(marker->imageRectInRuler(), Rect(123.5 - originX, 7, 9, 9));
    }
}

TEST_F(RulerTest, TheMarkersOfAParagraph)
{
    makeScrollView(Size(600, 400), Size(600, 400));
    horizontal->setOriginOffset(12);
    ZVVerticalLayoutManager layoutManager;
    ZVAppKit::RulerTextView textView;
    textView.textContainerWidth = 300;

    platform::ParagraphStyle style;
    style.headIndent = 8;
    style.firstLineHeadIndent = 20;
    style.tailIndent = -20;
    style.tabStops = {platform::TextTab(platform::NSLeftTabStopType, 50), platform::TextTab(platform::NSRightTabStopType, 100),
                      platform::TextTab(platform::NSCenterTabStopType, 150),
                      platform::TextTab(platform::NSDecimalTabStopType, 200),
                      platform::TextTab(platform::NSLeftTabStopType, 290)};   // beyond the right margin
    const auto markers = ZVAppKit::rulerMarkersForTextView(layoutManager, textView, style, horizontal);
    struct Expected {
        double location;
        QString image;
        bool removable;
    };
    const Expected expected[] = {
        {20, QStringLiteral("RulerParaMargin"), false},      // head indent + 12
        {292, QStringLiteral("RulerParaMargin"), false},     // 300 − 20 + 12
        {32, QStringLiteral("RulerFirstParaLine"), false},
        {62, QStringLiteral("RulerTabLeft"), true},
        {112, QStringLiteral("RulerTabRight"), true},
        {162, QStringLiteral("RulerTabCenter"), true},
        {212, QStringLiteral("RulerTabDecimal"), true},
    };
    ASSERT_EQ(markers.size(), std::size(expected));
    for (std::size_t i = 0; i < markers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(markers[i]->markerLocation(), expected[i].location);
        EXPECT_EQ(markers[i]->image(), platform::Image::imageNamed(expected[i].image));
        EXPECT_EQ(markers[i]->isRemovable(), expected[i].removable);
    }
    EXPECT_EQ(markers[0]->representedObject().toString(), QStringLiteral("NSHeadIndentRulerMarkerTag"));
    EXPECT_EQ(markers[1]->representedObject().toString(), QStringLiteral("NSTailIndentRulerMarkerTag"));
    EXPECT_EQ(markers[2]->representedObject().toString(), QStringLiteral("NSFirstLineHeadIndentRulerMarkerTag"));
    EXPECT_EQ(*platform::TextTab::fromValue(markers[4]->representedObject()), platform::TextTab(platform::NSRightTabStopType, 100));

    // A positive tail indent counts from the left.
    style.tailIndent = 250;
    EXPECT_EQ(ZVAppKit::rulerMarkersForTextView(layoutManager, textView, style, horizontal)[1]->markerLocation(), 262);
    // The default tab stops show no tab markers.
    style.tabStops = textView.defaultParagraphStyle.tabStops;
    EXPECT_EQ(ZVAppKit::rulerMarkersForTextView(layoutManager, textView, style, horizontal).size(), 3u);
    // On another kind of ruler: none, and no accessory view.
    platform::RulerView plain(scroll.get(), platform::RulerOrientation::Horizontal);
    EXPECT_TRUE(ZVAppKit::rulerMarkersForTextView(layoutManager, textView, style, &plain).empty());
    EXPECT_EQ(ZVAppKit::rulerAccessoryViewForTextView(layoutManager, textView, style, horizontal, true), nullptr);
}

}  // namespace
