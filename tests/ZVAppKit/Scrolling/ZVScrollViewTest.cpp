// The scroll view's margin views and its tiling: setting a view twice changes nothing,
// replacing one frees the old; the rulers and scrollers fit between the corner, the
// ruler origin and the accessory strips as tables of frames; the strips' shading and
// edge lines and the strip cells; a drop over the forwarding scroll view handed to its
// document view (answered or not); and a picture of a scroll view with both rulers
// over two pages.

#include <ZVAppKit/Rulers/ZVRulerOriginView.h>
#include <ZVAppKit/Rulers/ZVRulerView.h>
#include <ZVAppKit/Scrolling/ZVDropForwarderScrollView.h>
#include <ZVAppKit/Scrolling/ZVEdgingView.h>
#include <ZVAppKit/Scrolling/ZVScrollAccessoryPopUpButtonCell.h>
#include <ZVAppKit/Scrolling/ZVScrollAccessoryTextFieldCell.h>
#include <ZVAppKit/Scrolling/ZVScrollAccessoryView.h>
#include <ZVAppKit/Scrolling/ZVScrollView.h>
#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/UI/Controls/PopUpButton.h>
#include <Platform/UI/Controls/TextField.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

#include <tests/support/Screenshots.h>

#include <QApplication>
#include <QMimeData>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// A widget of a fixed size that counts its destruction.
class Box : public QWidget {
public:
    // The counter is optional. Boxes that only take up space pass none, while several boxes may
    // share one, so a count can tell how many of them are gone but not which.
    Box(int w, int h, int* freed = nullptr) : m_freed(freed) { resize(w, h); }
    ~Box() override
    {
        if (m_freed)
            ++*m_freed;
    }

private:
    int* m_freed;
};

// A scroll view with both rulers, shown at 600 by 400 over a 1200 by 900 document, so the document
// exceeds it both ways. The tests add their own margin views to it. gtest makes a new fixture for
// each test, so no margin view carries over from one test to the next.
class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ruler class is static, shared by every scroll view in the process. It is set ahead
        // of the ruler calls below, so that the rulers made for this view are of the program's
        // kind.
        platform::ScrollView::setRulerViewClass(
            [](platform::ScrollView* scroll, platform::RulerOrientation o) { return new ZVRulerView(scroll, o); });
        view.setDocumentView(new Box(1200, 900));
        view.setHasHorizontalRuler(true);
        view.setHasVerticalRuler(true);
        view.setRulersVisible(true);
        view.resize(600, 400);
        view.show();
        // The scroller width is asked for rather than written down, because it belongs to the
        // platform's style. The expected frames are all written in terms of it.
        sw = int(view.scrollerWidthForStyle(platform::ScrollerStyle::Legacy));
    }
    // Puts back an empty factory, as the setting would otherwise carry over into later tests in
    // the same process.
    void TearDown() override { platform::ScrollView::setRulerViewClass({}); }

    QRect hRuler() const { return view.horizontalRulerView()->geometry(); }
    QRect vRuler() const { return view.verticalRulerView()->geometry(); }
    QRect hScroller() const { return view.horizontalScroller()->geometry(); }
    QRect vScroller() const { return view.verticalScroller()->geometry(); }

    ZVScrollView view;
    int sw = 0;
};

TEST_F(ScrollViewTest, SettingTheSameViewTwiceChangesNothingReplacingFreesTheOld)
{
    int freed = 0;
    auto* corner = new Box(sw, sw, &freed);
    view.setCornerView(corner);
    EXPECT_EQ(corner->parentWidget(), &view);
    // The same pointer again must not count as a replacement: freeing the "old" view first would
    // destroy the very one being set. The count staying at 0 shows that this did not happen.
    view.setCornerView(corner);
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(view.cornerView(), corner);

    auto* strip = new Box(120, sw, &freed);
    view.setBottomLeftAccessoryView(strip);
    // A QPointer turns null when its object is destroyed. No event loop runs between the
    // replacement and the check, so the old strip has to be deleted at once and not merely
    // scheduled for deletion.
    QPointer<QWidget> old = strip;
    view.setBottomLeftAccessoryView(new Box(90, sw, &freed));
    EXPECT_FALSE(old);
    EXPECT_EQ(freed, 1);
    // Null takes the strip away without a successor and still frees it. The count goes from 1, for
    // the 120 wide strip, to 2, for the 90 wide one; the corner view adds nothing, being still in
    // place.
    view.setBottomLeftAccessoryView(nullptr);
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(view.bottomLeftAccessoryView(), nullptr);
    // Sizes are the views' own: tiling moves them only.
    view.tile();
    EXPECT_EQ(corner->size(), QSize(sw, sw));
}

TEST_F(ScrollViewTest, RulersAndScrollersFitBetweenTheMarginViews)
{
    // The outer size of the view and T, the thickness of both rulers. The expected frames have
    // their origin at the top left, with y growing downwards.
    const int W = 600, H = 400, T = 16;
    struct Case {
        const char* name;
        // Adds the margin views of one case. It runs once the rulers and the size are set and
        // before the view is tiled.
        std::function<void(ZVScrollView&)> setUp;
        QRect hRuler, vRuler, hScroller, vScroller;
    };
    // Each margin view shortens only the bars that share its edge. With the 40 by 30 corner, the
    // horizontal scroller runs from 16 to 560, so it is 600 - 40 - 16 = 544 wide, and the vertical
    // one from 16 to 370, so it is 354 high; both rulers keep the frames of the first case. The 30
    // by 24 origin view does the reverse: it moves the start of the rulers and leaves the
    // scrollers alone.
    const Case cases[] = {
        {"no margin views: each ruler from the other's width to the scroller on its side",
         [](ZVScrollView&) {}, QRect(T, 0, W - T - sw, T), QRect(0, T, T, H - T - sw), QRect(T, H - sw, W - T - sw, sw),
         QRect(W - sw, T, sw, H - T - sw)},
        {"a 120-point bottom-left strip: the horizontal scroller from 120 to the corner",
         [this](ZVScrollView& v) { v.setBottomLeftAccessoryView(new Box(120, sw)); }, QRect(T, 0, W - T - sw, T),
         QRect(0, T, T, H - T - sw), QRect(120, H - sw, W - 120 - sw, sw), QRect(W - sw, T, sw, H - T - sw)},
        {"a larger corner view",
         [](ZVScrollView& v) { v.setCornerView(new Box(40, 30)); }, QRect(T, 0, W - T - sw, T),
         QRect(0, T, T, H - T - sw), QRect(T, H - sw, W - 40 - T, sw), QRect(W - sw, T, sw, H - 30 - T)},
        {"a ruler origin view larger than the rulers",
         [](ZVScrollView& v) { v.setRulerOriginView(new Box(30, 24)); }, QRect(30, 0, W - 30 - sw, T),
         QRect(0, 24, T, H - 24 - sw), QRect(T, H - sw, W - T - sw, sw), QRect(W - sw, T, sw, H - T - sw)},
        {"a top-right strip above the vertical scroller",
         [](ZVScrollView& v) { v.setTopRightAccessoryView(new Box(50, 22)); }, QRect(T, 0, W - 50 - T, T),
         QRect(0, T, T, H - T - sw), QRect(T, H - sw, W - T - sw, sw), QRect(W - sw, 22, sw, H - 22 - sw)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case, so the margin views of one row cannot affect the next. It is
        // never shown, so the explicit call to tile is what settles the frames before they are
        // read.
        ZVScrollView v;
        v.setDocumentView(new Box(1200, 900));
        v.setHasHorizontalRuler(true);
        v.setHasVerticalRuler(true);
        v.setRulersVisible(true);
        v.resize(W, H);
        c.setUp(v);
        v.tile();
        EXPECT_EQ(v.horizontalRulerView()->geometry(), c.hRuler);
        EXPECT_EQ(v.verticalRulerView()->geometry(), c.vRuler);
        EXPECT_EQ(v.horizontalScroller()->geometry(), c.hScroller);
        EXPECT_EQ(v.verticalScroller()->geometry(), c.vScroller);
        // The viewport keeps the platform's frame: inside the rulers and scrollers.
        EXPECT_EQ(v.viewportFrame(), QRect(T, T, W - T - sw, H - T - sw));
    }
}

TEST_F(ScrollViewTest, MarginViewsGoToTheirCorners)
{
    auto* corner = new Box(sw, sw);
    auto* origin = new ZVRulerOriginView();
    origin->resize(16, 16);
    auto* strip = new Box(120, sw);
    auto* top = new Box(50, 16);
    view.setCornerView(corner);
    view.setRulerOriginView(origin);
    view.setBottomLeftAccessoryView(strip);
    view.setTopRightAccessoryView(top);
    view.tile();
    // Corner and strip sit on the bottom edge, at 400 less their own height, and the top strip
    // ends at the right edge: 600 - 50 = 550.
    EXPECT_EQ(corner->geometry(), QRect(600 - sw, 400 - sw, sw, sw));
    EXPECT_EQ(origin->geometry(), QRect(0, 0, 16, 16));
    EXPECT_EQ(strip->geometry(), QRect(0, 400 - sw, 120, sw));
    EXPECT_EQ(top->geometry(), QRect(550, 0, 50, 16));
    // Without rulers, nothing is kept for them.
    view.setRulersVisible(false);
    EXPECT_FALSE(view.horizontalRulerView()->isVisible());
    // The origin view and the top strip are still set here, yet they take nothing from the
    // viewport: it starts at 0, 0 and loses only the width of the scrollers.
    EXPECT_EQ(view.viewportFrame(), QRect(0, 0, 600 - sw, 400 - sw));
}

// The picture of a view, over transparency.
QImage pictureOf(QWidget* widget)
{
    // The image has one pixel per widget unit whatever the screen's pixel ratio, so tests can use
    // widget coordinates as pixel positions. A new QImage holds undefined pixels, hence the fill.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so a pixel the widget does not paint
    // keeps alpha 0 and can be told from a painted one.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

TEST(ScrollAccessories, StripsShadeAndEdgeByTheirShape)
{
    // 0.72 of full scale comes to 184 of 255. The comparisons allow 2 either way, which leaves
    // room for rounding in the drawing.
    const int edge = qGray(QColor::fromRgbF(0.72f, 0.72f, 0.72f).rgb());
    ZVScrollAccessoryView wide;
    wide.resize(200, 20);
    QImage image = pictureOf(&wide);
    EXPECT_NEAR(qGray(image.pixel(100, 0)), edge, 2);   // the line along the top (the largest y)
    // Shaded upwards (90°): lighter towards the top.
    EXPECT_GT(qGray(image.pixel(100, 2)), qGray(image.pixel(100, 18)) + 20);

    // The same class with its sides swapped and nothing else set: the shape alone turns the line
    // and the shading.
    ZVScrollAccessoryView tall;
    tall.resize(20, 200);
    image = pictureOf(&tall);
    EXPECT_NEAR(qGray(image.pixel(0, 100)), edge, 2);   // the line along the left side
    // Shaded across (0°): lighter towards the right.
    EXPECT_GT(qGray(image.pixel(18, 100)), qGray(image.pixel(2, 100)) + 20);

    ZVEdgingView edging;
    edging.resize(10, 10);
    // Sampled in the middle, so this checks the fill and not just a line along a side.
    EXPECT_NEAR(qGray(pictureOf(&edging).pixel(5, 5)), edge, 2);
}

TEST(ScrollAccessories, StripCells)
{
    platform::PopUpButton popUp(std::make_unique<ZVScrollAccessoryPopUpButtonCell>());
    popUp.resize(80, 20);
    popUp.addItemWithTitle(QStringLiteral("100%"));
    // The border and the platform's arrow are switched off, so the arrows and the edge line
    // checked below are the strip cell's own.
    popUp.popUpCell()->setBordered(false);
    popUp.popUpCell()->setArrowPosition(platform::PopUpButtonCell::NoArrow);
    const QImage image = pictureOf(&popUp);
    // x0 = 72, y0 = 5: the lower arrow's tip at (74, 15), the upper one's at (74, 5).
    EXPECT_LT(qGray(image.pixel(74, 12)), 40);
    // Both samples lie on the column of the tips and inside the arrows: row 7 is two below the
    // upper tip, row 12 three above the lower one.
    EXPECT_LT(qGray(image.pixel(74, 7)), 40);
    // Fully transparent, so the cell paints no background behind its arrows.
    EXPECT_EQ(qAlpha(image.pixel(74, 10)), 0);   // between them
    // Column 79 is the last of the 80, where the line along the right side runs.
    EXPECT_NEAR(qGray(image.pixel(79, 3)), qGray(QColor::fromRgbF(0.72f, 0.72f, 0.72f).rgb()), 2);

    ZVScrollAccessoryTextFieldCell cell;
    platform::TextFieldCell plain;
    const Rect frame(0, 0, 100, 20);
    // Measured against a plain cell with the same frame, so the check holds whatever title
    // rectangle the platform picks.
    EXPECT_EQ(cell.titleRectForBounds(frame), plain.titleRectForBounds(frame).offsetBy(2, 2));
}

// A document view that answers some of the drop requests.
class DropTarget : public QWidget, public platform::DraggingDestination {
public:
    DropTarget() { resize(800, 600); }
    // Each override logs its name, so a test can check the order of the calls as well as their
    // results. draggingUpdated is left out on purpose of the "not answered" case.
    std::optional<std::uint64_t> draggingEntered(const platform::DraggingInfo& info) override
    {
        seen.push_back("entered");
        location = info.draggingLocation();
        return platform::DragOperationCopy;
    }
    std::optional<bool> prepareForDragOperation(const platform::DraggingInfo&) override
    {
        seen.push_back("prepare");
        return true;
    }
    std::optional<bool> performDragOperation(const platform::DraggingInfo& info) override
    {
        seen.push_back("perform");
        // The data may be null, and the text is then empty.
        text = info.mimeData() ? info.mimeData()->text() : QString();
        // An empty optional means that the request was not answered, which is different from the
        // answer false. The call is logged and the text stored before this point, so both change
        // even when no answer is given.
        if (!answersPerform)
            return std::nullopt;
        return true;
    }
    bool concludeDragOperation(const platform::DraggingInfo&) override
    {
        seen.push_back("conclude");
        return true;
    }
    // The requests received, oldest first.
    std::vector<std::string> seen;
    Point location;
    QString text;
    bool answersPerform = true;
};

TEST(DropForwarder, HandsEveryDropRequestToItsDocumentView)
{
    ZVDropForwarderScrollView view;
    view.resize(400, 300);
    view.show();
    platform::DraggingInfo info(nullptr, Point(10, 20), platform::DragOperationEvery, &view);
    // No document view: nothing answers.
    EXPECT_EQ(view.draggingEntered(info), platform::DragOperationNone);
    // An empty optional does not compare equal to false, so the forwarder must give a definite
    // refusal here and not pass on the lack of an answer.
    EXPECT_EQ(view.performDragOperation(info), false);

    auto* target = new DropTarget();
    view.setDocumentView(target);
    EXPECT_EQ(view.draggingEntered(info), platform::DragOperationCopy);
    EXPECT_EQ(target->location, Point(10, 20));
    EXPECT_EQ(view.draggingUpdated(info), platform::DragOperationNone);   // not answered
    EXPECT_EQ(view.prepareForDragOperation(info), true);
    EXPECT_EQ(view.performDragOperation(info), true);
    // From here the target returns an empty optional, which the forwarder has to turn into false.
    target->answersPerform = false;
    EXPECT_EQ(view.performDragOperation(info), false);
    EXPECT_TRUE(view.draggingExited(&info));   // nothing to answer; no crash

    // A real drop on the viewport reaches the document view through the scroll view.
    target->answersPerform = true;
    // Drops the entries left by the direct calls above, so that the final list holds only what the
    // two events cause.
    target->seen.clear();
    QMimeData data;
    data.setText(QStringLiteral("Panel 3"));
    const QPointF at(50, 40);
    // The enter event has to come first and be accepted: Qt delivers a drop to the widget that
    // accepted the enter before it.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // One drop event becomes three requests in a fixed order: prepare, perform, conclude.
    QApplication::sendEvent(view.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(target->seen, (std::vector<std::string>{"entered", "prepare", "perform", "conclude"}));
    EXPECT_EQ(target->text, QStringLiteral("Panel 3"));
    // The target sees the location in window coordinates, whereas the event carries viewport
    // coordinates, so the expected point is mapped before comparing.
    const QPoint inWindow = view.viewport()->mapTo(view.window(), at.toPoint());
    EXPECT_EQ(target->location, Point(inWindow.x(), inWindow.y()));
}

// Two comic pages side by side at 125 %, with a few panels and a balloon.
class ComicPages : public platform::View, public platform::DocumentBounds, public ZVRulerViewClient {
public:
    static constexpr double kScale = 1.25;
    // The widget is 664 * 1.25 = 830 by 460 * 1.25 = 575, while documentBounds stays at 664 by
    // 460. The ratio of the two is the scale the rulers work out. Both products are whole, so the
    // conversion to int loses nothing.
    ComicPages() { resize(int(kDocument.width * kScale), int(kDocument.height * kScale)); }
    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return true; }
    Rect documentBounds() const override { return Rect(Point(), kDocument); }
    // These answers describe the layout that drawRect paints, and both use the same constants, so
    // the ruler's zeros fall on the edges of the painted pages.
    std::optional<Size> pageSizeInPoints() const override { return kPage; }
    std::optional<Point> pageOrigin() const override { return Point(kMargin, kMargin); }
    std::optional<float> pageHorizontalGutterInPoints() const override { return float(kGutter); }
    std::optional<std::int32_t> pageColumns() const override { return 2; }

    void drawRect(const Rect&) override
    {
        auto* c = platform::GraphicsContext::current();
        c->setFillColor({0.55, 0.58, 0.62, 1});
        // Filled before the scaling, while the units are still those of the widget. Everything
        // after scaleCTM is given in document points.
        c->fillRect(bounds());
        c->scaleCTM(kScale, kScale);
        for (int page = 0; page < 2; ++page) {
            // Page 0 starts at 20 and page 1 at 20 + 300 + 24 = 344. The second page ends at 644,
            // one margin short of the document's 664.
            const double x = kMargin + page * (kPage.width + kGutter);
            c->setFillColor({1, 1, 1, 1});
            c->fillRect(Rect(x, kMargin, kPage.width, kPage.height));
            c->setStrokeColor({0.1, 0.1, 0.1, 1});
            c->setLineWidth(2.5);
            // Inside the margins a page leaves 264 by 384. The upper panel takes 38 % of the
            // height; the lower two share the rest less the gap, 145.92 + 10 + 228.08 = 384. Their
            // widths are 45 % and 55 % of the 254 left beside the gap.
            const double m = 18, g = 10, w = kPage.width - 2 * m, h = kPage.height - 2 * m;
            const Rect panels[] = {Rect(x + m, kMargin + m, w, h * 0.38),
                                   Rect(x + m, kMargin + m + h * 0.38 + g, (w - g) * 0.45, h * 0.62 - g),
                                   Rect(x + m + (w - g) * 0.45 + g, kMargin + m + h * 0.38 + g, (w - g) * 0.55, h * 0.62 - g)};
            for (const Rect& panel : panels)
                c->strokeRect(panel);
            c->setFillColor({1, 1, 1, 1});
            c->fillPath(platform::Path::ellipse(Rect(x + 40 + page * 60, kMargin + 40, 90, 44)));
            // The stroke colour is still the panels' dark grey. Only the width changes, and the
            // next page sets it back to 2.5.
            c->setLineWidth(1.5);
            c->strokePath(platform::Path::ellipse(Rect(x + 40 + page * 60, kMargin + 40, 90, 44)));
        }
    }

private:
    static constexpr Size kPage{300, 420};
    static constexpr double kMargin = 20, kGutter = 24;
    // Page size, gutter and margin are written out as numbers here, so a change to kPage, kMargin
    // or kGutter has to be made here too, or the scale and the painted pages no longer agree.
    static constexpr Size kDocument{2 * 300 + 24 + 2 * 20, 420 + 2 * 20};
};

TEST(ScrollViewPicture, BothRulersOverTwoPages)
{
    // This test does not use the fixture, so it sets the shared ruler class itself and clears it
    // at the end.
    platform::ScrollView::setRulerViewClass(
        [](platform::ScrollView* scroll, platform::RulerOrientation o) { return new ZVRulerView(scroll, o); });
    ZVScrollView view;
    view.setDocumentView(new ComicPages());
    view.setHasHorizontalRuler(true);
    view.setHasVerticalRuler(true);
    view.setRulersVisible(true);
    for (platform::RulerView* ruler : {view.horizontalRulerView(), view.verticalRulerView()}) {
        ruler->setMeasurementUnits(QStringLiteral("Centimeters"));
        // Makes the ruler take its scale from the document view. Until then the scale is 0, and a
        // ruler without a scale draws no marks.
        ruler->invalidateHashMarks();
    }
    auto* origin = new ZVRulerOriginView();
    origin->resize(16, 16);
    view.setRulerOriginView(origin);
    const int sw = int(view.scrollerWidthForStyle(platform::ScrollerStyle::Legacy));
    auto* strip = new ZVScrollAccessoryView();
    // 190 is the sum of the two controls placed side by side in it: 64 for the zoom and 126 for
    // the page field.
    strip->resize(190, sw);
    auto* zoom = new platform::PopUpButton(std::make_unique<ZVScrollAccessoryPopUpButtonCell>(), strip);
    zoom->popUpCell()->setBordered(false);
    zoom->popUpCell()->setArrowPosition(platform::PopUpButtonCell::NoArrow);
    zoom->popUpCell()->setFont(platform::Font::systemFontOfSize(10));
    zoom->addItemWithTitle(QStringLiteral("125%"));
    zoom->setGeometry(0, 0, 64, sw);
    auto* pageField = new platform::TextField(std::make_unique<ZVScrollAccessoryTextFieldCell>(), strip);
    pageField->textFieldCell()->setFont(platform::Font::systemFontOfSize(10));
    pageField->setStringValue(QStringLiteral("Pages 1–2 of 12"));
    pageField->setGeometry(64, 0, 126, sw);
    view.setBottomLeftAccessoryView(strip);
    auto* corner = new ZVEdgingView();
    corner->resize(sw, sw);
    view.setCornerView(corner);

    // Moves the view to a screen with more than one pixel per unit if there is one; among several,
    // the last wins. Otherwise it stays where it is and the picture is saved under the plain name.
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->devicePixelRatio() > 1) {
            view.setScreen(screen);
            view.move(screen->geometry().topLeft() + QPoint(20, 20));
        }
    }
    view.resize(720, 560);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.tile();
    auto* ruler = static_cast<ZVRulerView*>(view.horizontalRulerView());
    // The grab has to come before the next check, because the ruler learns its snap interval while
    // drawing.
    const QImage shot = view.grab().toImage();
    EXPECT_GT(ruler->snapInterval(), 0);
    // The two resolutions get separate names, so a run at one does not overwrite the picture of
    // the other.
    const QString name = view.devicePixelRatioF() > 1 ? QStringLiteral("ui-scroll-view-rulers@2x")
                                                       : QStringLiteral("ui-scroll-view-rulers");
    tftest::saveScreenshot(shot, name);
    platform::ScrollView::setRulerViewClass({});
}

}  // namespace
