// Pictures clipped by panels (pixels), what a panel carries along when it moves, turns,
// scales or changes page, its border, the mask of the sibling product and art panels.

#include "../Drawing/DrawingTestSupport.h"

#include <tests/support/PathTestSupport.h>
#include <tests/support/TestPaths.h>

#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/ArtPanel.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathHitTesting.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cstdio>
#include <functional>

// platform has a Path of its own: name what is used.
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;
using drawingtest::Canvas;
using drawingtest::PictureComic;
using modeltest::near;

namespace {

// A picture on the page: an element filled with a picture.
class PictureElement : public Element {
public:
    using Element::Element;
    // Goes through copyElement with this class's own type instead of inheriting the base class's
    // copy.
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    // This answer, not the picture fill in the style, is what makes a panel report an image: a
    // plain Element with the same style does not count in the test of hasImage below.
    bool isImage() const override { return true; }
};

// Gives each test a page, a style for panels and a style for pictures. Tests adjust the styles
// before they build elements from them, and read the results back as pixels from a Canvas.
class PanelClippingTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // As large as the 300 × 300 canvases used below, so page coordinates can be read directly
        // as pixel positions.
        page = std::make_shared<Page>(Size(300, 300), nullptr);
        panelStyle = Stylesheet::defaultStyleForType(QStringLiteral("Panel"));
        // A shadow would paint pixels beyond the outline and disturb the checks on what lies
        // outside a panel.
        panelStyle->changeBoolValue(false, StyleShadowEnabled);
        pictureStyle = drawingtest::plainStyle(Color::redColor(), Color::blackColor(), 1);
        // Without a stroke the picture's fill is its only paint, so a painted pixel outside the
        // clip cannot come from a border.
        pictureStyle->changeBoolValue(false, StyleStrokeEnabled);
        // Red in all three colours of the helper, so a painted pixel looks the same wherever the
        // picture is cut or scaled.
        const auto handle = pictures.add(drawingtest::halves(30, 30, Qt::red, Qt::red, Qt::red), QStringLiteral("red.png"));
        pictureStyle->changeIntValue(2, StyleFillType);
        pictureStyle->changeIntValue(1, StyleFillImageMode);
        pictureStyle->changeValue(Value(handle), StyleFillImageID);
    }

    // The frame is the one before turning, since the angle is applied about its centre. The panel
    // lands on whatever page the fixture holds at the time, so a test that replaces the page has
    // to do so first.
    std::shared_ptr<Panel> addPanel(Rect frame, float angle = 0)
    {
        auto panel = Panel::panelWithStyle(panelStyle, frame.size);
        panel->setCenter(Point(frame.midX(), frame.midY()));
        panel->setAngle(angle);
        add(panel);
        return panel;
    }
    // A null panel gives a picture that belongs to no panel. With a panel and clip set to false,
    // the picture still refers to the panel and moves with it, but is not cut by it.
    std::shared_ptr<PictureElement> addPicture(Rect frame, const std::shared_ptr<Panel>& panel, bool clip)
    {
        auto picture = std::make_shared<PictureElement>(frame.size, pictureStyle);
        picture->setCenter(Point(frame.midX(), frame.midY()));
        picture->setPanel(panel);
        picture->setShouldClip(clip);
        add(picture);
        return picture;
    }
    // Links both ways: the element learns its page and the page lists the element. The order of
    // these calls is the order in which the page's element lists are compared later.
    void add(const std::shared_ptr<Element>& e)
    {
        e->setPage(page);
        page->addElement(e);
    }

    // Closing the path adds the side from the last point back to the first, so the corners are
    // listed without repeating the first one.
    static std::shared_ptr<Path> pathThrough(std::initializer_list<Point> points)
    {
        auto path = std::make_shared<Path>();
        for (const Point p : points)
            path->addNode(PathNode::nodeWithPoint(p));
        path->setClosed(true);
        return path;
    }

    // Pixels of the drawn element that lie more than a pixel outside the clip, and
    // pixels more than a pixel inside it that are not fully painted.
    struct ClipCount {
        int outside = 0, missing = 0, painted = 0;
    };
    // Compares the drawing with the clip's own point test on a grid of 150 × 150 samples. It
    // assumes a canvas of at least 300 × 300 whose coordinates match those of the clip.
    static ClipCount countAgainstClip(const Canvas& canvas, const ZVBezierPath& clip)
    {
        ClipCount count;
        // Every other pixel in each direction: the path's point test is not cheap.
        for (int y = 0; y < 300; y += 2)
            for (int x = 0; x < 300; x += 2) {
                // The middle of the pixel, which is where the path is tested. The corner could
                // fall on the other side of an edge.
                const Point p(x + 0.5, y + 0.5);
                const int alpha = canvas.alpha(x, y);
                count.painted += alpha > 0;
                const bool inside = clip.containsPoint(p);
                // An inside pixel must be fully opaque and an outside one fully clear. An inside
                // alpha of 128 is therefore a miss, unless the pixel is close enough to the
                // outline to be antialiased. The cheap comparison comes first, so the stroke test
                // runs just for the pixels that differ.
                if (alpha == (inside ? 255 : 0) || ZVGraphicsKit::isStrokeHitByPoint(clip, p, 1.0f))
                    continue;   // as it should be, or on the antialiased edge
                ++(inside ? count.missing : count.outside);
            }
        return count;
    }

    PictureComic pictures;
    std::shared_ptr<Page> page;
    std::shared_ptr<StyleDef> panelStyle, pictureStyle;
};

}  // namespace

// Draws one oversized picture through each frame shape and compares the pixels with
// clippingPath(). The scroll has two cases because its clip is also compared with an outline built
// separately, once upright and once turned.
TEST_F(PanelClippingTest, ClippedPicturesPaintNothingOutsideThePanel)
{
    const struct {
        const char* name;
        std::int32_t shape;
        float angle;
        bool userPath;
    } cases[] = {
        {"oval", 1, 0, false},
        {"rounded, turned by 20 degrees", 2, 20, false},
        {"scroll, turned by 30 degrees", 8, 30, false},
        {"scroll, upright", 8, 0, false},
        {"twisted", 7, 0, false},
        {"a user path", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case, so that panels and pictures of earlier cases do not pile up on
        // it.
        page = std::make_shared<Page>(Size(300, 300), nullptr);
        const auto panel = addPanel(Rect(50, 80, 200, 120), c.angle);
        panel->setIntValue(c.shape, StyleShapeType);
        // The same 20 is passed to bezierPathWithScrollRect below; the two must change together.
        panel->setFloatValue(20, StyleShapeFactor);
        if (c.userPath)
            panel->replacePath(pathThrough({{40, 40}, {260, 90}, {120, 270}}));
        // Covers the whole page, so the clip alone decides which pixels are painted.
        const auto picture = addPicture(Rect(0, 0, 300, 300), panel, true);

        const std::shared_ptr<ZVBezierPath> clip = panel->clippingPath();
        if (c.shape == 8 && !c.userPath) {
            // The scroll clips with its clipping outline (no rolled end), turned about the
            // centre; it is not the outline that is drawn.
            auto expected = ZVGraphicsKit::bezierPathWithScrollRect(panel->frame(), 20, true);
            // frame() is the unturned rectangle, so the expected path is built upright and then
            // turned about the panel's centre.
            if (c.angle != 0)
                expected = ZVAffineTransform::transformToRotateByDegrees(c.angle, panel->center()).transformBezierPath(*expected);
            EXPECT_TRUE(clip->isEqual(*expected));
            EXPECT_FALSE(ZVGraphicsKit::isEqual(*clip, panel->outlinePath().get(), 0.5f));
        }
        Canvas canvas(300, 300);
        picture->drawWithContext(canvas.context());
        const ClipCount count = countAgainstClip(canvas, *clip);
        EXPECT_EQ(count.outside, 0);
        EXPECT_EQ(count.missing, 0);
        // Rules out a clip so small that the other two counts would be zero for want of pixels.
        // The oval of 200 × 120 covers about 18850 pixels, or some 4700 of the samples.
        EXPECT_GT(count.painted, 1500);

        // Unclipped, the same picture covers the page.
        picture->setShouldClip(false);
        Canvas free(300, 300);
        picture->drawWithContext(free.context());
        EXPECT_EQ(free.paintedPixels(0, 0, 300, 300), 300 * 300);
    }
}

// Separates two relations: an element may refer to a panel, and it may also be clipped by it. The
// four elements cover clipped, loose, clipped by another panel, and clipped without being an
// image.
TEST_F(PanelClippingTest, APanelKnowsWhatReferencesItAndWhatItClips)
{
    const auto panel = addPanel(Rect(50, 50, 100, 100));
    const auto other = addPanel(Rect(200, 200, 50, 50));
    EXPECT_FALSE(panel->hasSubElements());
    const auto clipped = addPicture(Rect(40, 40, 60, 60), panel, true);
    const auto loose = addPicture(Rect(120, 120, 60, 60), panel, false);
    const auto elsewhere = addPicture(Rect(0, 0, 10, 10), other, true);
    // Has the picture's style but is a plain Element, so it is clipped without counting as an
    // image.
    const auto plain = std::make_shared<Element>(Size(10, 10), pictureStyle);
    plain->setPanel(panel);
    plain->setShouldClip(true);
    add(plain);

    EXPECT_TRUE(panel->hasSubElements());
    // In page order. The loose picture is missing because it is not clipped, and the third picture
    // because it belongs to the other panel.
    EXPECT_EQ(panel->clippedElements(), (Element::ElementList{clipped, plain}));
    EXPECT_TRUE(panel->hasImage());
    clipped->setShouldClip(false);
    EXPECT_FALSE(panel->hasImage()) << "a picture that is not clipped does not count";
    EXPECT_TRUE(panel->canAcceptElement(*loose));
    EXPECT_FALSE(panel->canAcceptElement(*plain));
    // The pictures and the plain element are passed over, and the panels keep their order on the
    // page.
    EXPECT_EQ(Panel::findPanelsInElementArray(page->elements()), (std::vector<std::shared_ptr<Panel>>{panel, other}));
    EXPECT_EQ(page->panels(), (std::vector<std::shared_ptr<Panel>>{panel, other}));
    (void)elsewhere;
}

// Runs as one sequence in which each step starts from the positions the last one left, so
// inserting or reordering steps changes the expected numbers further down.
TEST_F(PanelClippingTest, MovingTurningAndScalingAPanelCarriesWhatReferencesIt)
{
    const auto panel = addPanel(Rect(50, 50, 100, 100));
    const auto clipped = addPicture(Rect(60, 60, 40, 20), panel, true);
    const auto loose = addPicture(Rect(120, 90, 20, 20), panel, false);
    const auto unrelated = addPicture(Rect(200, 200, 20, 20), nullptr, false);

    // A shift of 10 to the right: the clipped picture goes from (80, 70) to (90, 70) and the loose
    // one from (130, 100) to (140, 100). Referring to the panel is enough to be carried, clipped
    // or not.
    panel->moveToPoint(Point(110, 100), true);
    EXPECT_TRUE(near(panel->center(), Point(110, 100)));
    EXPECT_TRUE(near(clipped->center(), Point(90, 70)));
    EXPECT_TRUE(near(loose->center(), Point(140, 100)));
    EXPECT_TRUE(near(unrelated->center(), Point(210, 210)));
    panel->moveToPoint(Point(100, 100), false);
    EXPECT_TRUE(near(panel->center(), Point(100, 100)));
    EXPECT_TRUE(near(clipped->center(), Point(90, 70))) << "without its contents";

    // A generic transform moves the panel alone (its contents are transformed by whoever
    // holds them).
    ZVAffineTransform shift;
    shift.translateXBy(0, 5);
    Element& asElement = *panel;
    asElement.applyTransform(shift);
    EXPECT_TRUE(near(panel->center(), Point(100, 105)));
    EXPECT_TRUE(near(clipped->center(), Point(90, 70)));
    panel->moveToPoint(Point(100, 100), false);

    // Turning: the contents turn about the panel's centre and by the same angle.
    panel->rotateByDegrees(90, true);
    EXPECT_EQ(panel->angle(), 90.0f);
    EXPECT_TRUE(near(clipped->center(), Point(130, 90), 1e-3));
    EXPECT_EQ(clipped->angle(), 90.0f);
    // The argument is the angle to end at, not an amount to add: 0 brings the panel and its
    // contents back from 90 degrees.
    panel->rotateByDegrees(0, true);
    EXPECT_TRUE(near(clipped->center(), Point(90, 70), 1e-3));

    // A user-shaped panel scaled from 100 × 100 to 200 × 50 scales its path and the
    // positions of its contents by (2, 0.5) about its centre.
    panel->replacePath(pathThrough({{50, 50}, {150, 50}, {150, 150}, {50, 150}}));
    // The clipped picture's offset (-10, -30) becomes (-20, -15), hence (80, 85). The loose one's
    // (40, 0) becomes (80, 0), hence (180, 100).
    panel->resizeToSize(Size(200, 50), true);
    EXPECT_TRUE(near(panel->frame(), Rect(0, 75, 200, 50)));
    pathtest::expectElements(*panel->outlinePath(), {pathtest::M(0, 75), pathtest::L(200, 75), pathtest::L(200, 125),
                                                     pathtest::L(0, 125), pathtest::L(0, 75), pathtest::Z(0, 75)},
                             1e-4);
    EXPECT_TRUE(near(clipped->center(), Point(80, 85)));
    EXPECT_TRUE(near(loose->center(), Point(180, 100)));
    EXPECT_TRUE(near(unrelated->center(), Point(210, 210)));

    // After the move the picture is still drawn inside its panel only.
    Canvas canvas(300, 300);
    // Made larger than the panel so that the clip has something to cut away.
    clipped->resizeToSize(Size(300, 300));
    clipped->drawWithContext(canvas.context());
    const auto clip = panel->clippingPath();
    int outside = 0;
    for (int y = 0; y < 300; y += 3)
        for (int x = 0; x < 300; x += 3)
            if (!clip->containsPoint(Point(x + 0.5, y + 0.5)) && !ZVGraphicsKit::isStrokeHitByPoint(*clip, Point(x + 0.5, y + 0.5), 1))
                outside += canvas.alpha(x, y) != 0;
    EXPECT_EQ(outside, 0);

    // Onto another page: with its contents, or alone.
    auto next = std::make_shared<Page>(Size(300, 300), nullptr);
    // Carries along what refers to the panel, in the order it had on the old page. The unrelated
    // picture has no panel and stays behind.
    panel->moveToPage(next, true);
    EXPECT_EQ(next->elements(), (Element::ElementList{panel, clipped, loose}));
    EXPECT_EQ(page->elements(), (Element::ElementList{unrelated}));
    EXPECT_EQ(clipped->page(), next);
    EXPECT_EQ(clipped->panel(), panel);
    // Without its contents the panel goes back alone and is appended after the element already
    // there.
    panel->moveToPage(page, false);
    EXPECT_EQ(page->elements(), (Element::ElementList{unrelated, panel}));
    EXPECT_EQ(next->elements(), (Element::ElementList{clipped, loose}));
}

TEST_F(PanelClippingTest, ThePanelStrokesItsBorderOnlyWhileItClipsNothing)
{
    // With the fill off, whatever the panel paints at the sampled pixel comes from its border.
    panelStyle->changeBoolValue(false, StyleFillEnabled);
    panelStyle->changeFloatValue(4, StyleStrokeWidth);
    const auto panel = addPanel(Rect(50, 50, 200, 200));
    // Draws on a fresh canvas at each call, so an earlier border cannot show through. The border
    // is 4 wide about x = 50, from 48 to 52, and pixel 50 lies wholly within it.
    const auto borderAlpha = [&] {
        Canvas canvas(300, 300);
        panel->drawWithContext(canvas.context());
        return canvas.alpha(50, 150);
    };
    EXPECT_EQ(borderAlpha(), 255);
    const auto picture = addPicture(Rect(100, 100, 50, 50), panel, true);
    EXPECT_EQ(borderAlpha(), 0) << "the page strokes it after the picture";
    // The picture still refers to the panel, so it is the clipping that holds the border back, not
    // the reference.
    picture->setShouldClip(false);
    EXPECT_EQ(borderAlpha(), 255);
}

// Here the page does the drawing, so the test covers the order in which it paints picture and
// border. The half-transparent colour makes a second stroke show up in the alpha.
TEST_F(PanelClippingTest, OnAPageTheBorderLiesOverThePicturesOnce)
{
    // A half-transparent blue border 10 wide on a panel at (50, 50) of 100 × 100, over a
    // red picture that reaches beyond it on every side.
    panelStyle->changeBoolValue(false, StyleFillEnabled);
    panelStyle->changeFloatValue(10, StyleStrokeWidth);
    panelStyle->changeValue(Color::colorWithCalibratedRed(0, 0, 1, 0.5).toValue(), StyleStrokeColor);
    const auto panel = addPanel(Rect(50, 50, 100, 100));
    addPicture(Rect(20, 20, 160, 160), panel, true);
    page->changePage(page);

    Canvas canvas(300, 300);
    page->drawElementsInRect(Rect(0, 0, 300, 300), canvas.context());
    // Half of 255 is about 128. Two strokes on top of each other would give three quarters, about
    // 191. The border spans x = 45 to 55, so pixel 47 is on its outer half.
    EXPECT_NEAR(canvas.alpha(47, 100), 128, 2) << "outside the panel: the border, drawn once";
    // Beyond the border but within the picture's own frame, which starts at x = 20, so paint here
    // would mean the clip had failed.
    EXPECT_EQ(canvas.alpha(40, 100), 0) << "and nothing of the picture";
    // On the border's inner half, where blue at half strength mixes with the red beneath it and
    // both channels stay above 100.
    const tftest::Pixel onBorder = canvas.pixel(52, 100);
    EXPECT_GT(onBorder.b, 100) << "the border over the picture";
    EXPECT_GT(onBorder.r, 100) << "the picture under the border";
    EXPECT_TRUE(tftest::pixelNear(canvas.pixel(100, 100), tftest::kRed));
}

TEST_F(PanelClippingTest, ArtPanelsAndTheMaskFillNothing)
{
    // An art panel with fill keys in its style still fills nothing.
    panelStyle->changeValue(drawingtest::solid(Color::blueColor()), StyleFillGradient);
    panelStyle->changeFloatValue(4, StyleStrokeWidth);
    // Shares its style, size and centre with the panel below, so a difference in the drawing comes
    // from the class.
    auto art = std::make_shared<ArtPanel>(Size(200, 200), panelStyle);
    art->setCenter(Point(150, 150));
    auto panel = Panel::panelWithStyle(panelStyle, Size(200, 200));
    panel->setCenter(Point(150, 150));
    {
        Canvas canvas(300, 300);
        art->drawWithContext(canvas.context());
        EXPECT_EQ(canvas.alpha(150, 150), 0);
        EXPECT_EQ(canvas.alpha(50, 150), 255) << "its border";
        Canvas filled(300, 300);
        panel->drawWithContext(filled.context());
        EXPECT_TRUE(tftest::pixelNear(filled.pixel(150, 150), tftest::kBlue));
    }

    // Its own default style has no fill at all.
    const auto artStyle = Stylesheet::defaultStyleForType(QStringLiteral("ArtPanel"));
    // The key is absent, which is not the same as a stored false.
    EXPECT_TRUE(artStyle->valueForKey(StyleFillEnabled).isNil());
    EXPECT_EQ(artStyle->valueForKey(StyleShapeFactor), Value(10.0f));
    EXPECT_EQ(artStyle->valueForKey(StyleStrokeWidth), Value(1.0f));
    EXPECT_FALSE(ArtPanel::requiredStyleFragments().contains(QStringLiteral("fill")));

    // For the sibling product's mask a panel punches its outline out of what lies below;
    // an art panel does not.
    const auto drawOverRed = [&](Element& e) {
        auto canvas = std::make_unique<Canvas>(300, 300);
        canvas->bitmap().setFillColor(platform::RGBAColor{1, 0, 0, 1});
        canvas->bitmap().fillRect(Rect(0, 0, 300, 300));
        canvas->context().emitsPanelpop2Mask = true;
        e.drawWithContext(canvas->context());
        return canvas;
    };
    EXPECT_EQ(drawOverRed(*panel)->alpha(150, 150), 0);
    // Well outside the panel's frame, which starts at 50, so the background has to survive there.
    EXPECT_EQ(drawOverRed(*panel)->alpha(10, 10), 255);
    EXPECT_EQ(drawOverRed(*art)->alpha(150, 150), 255);
}

TEST_F(PanelClippingTest, ContactSheetOfTheFrameShapes)
{
    // Every frame shape and a user path, each over a clipped picture, to be looked at.
    constexpr int cell = 160;
    // Five columns and two rows of 160, so 800 × 320 pixels, enough for nine shapes and one user
    // path.
    Canvas canvas(cell * 5, cell * 2);
    canvas.bitmap().setFillColor(platform::RGBAColor{1, 1, 1, 1});
    canvas.bitmap().fillRect(Rect(0, 0, cell * 5, cell * 2));
    page = std::make_shared<Page>(Size(cell * 5, cell * 2), nullptr);
    panelStyle->changeFloatValue(3, StyleStrokeWidth);
    panelStyle->changeFloatValue(16, StyleShapeFactor);
    for (int i = 0; i < 10; ++i) {
        // The column is i % 5 and the row i / 5. For i = 7 that is column 2, row 1, giving a frame
        // at (335, 190) of 130 × 110. The 30 above the frame leaves room for the label.
        const Rect frame((i % 5) * cell + 15, (i / 5) * cell + 30, cell - 30, cell - 50);
        const auto panel = addPanel(frame);
        if (i < 9)
            panel->setIntValue(i, StyleShapeType);
        else
            panel->replacePath(pathThrough({{frame.minX(), frame.minY() + 10}, {frame.maxX(), frame.minY()},
                                            {frame.maxX() - 20, frame.maxY()}, {frame.minX() + 10, frame.maxY() - 5}}));
        // Reaches 12 beyond the frame on each side, so a failing clip would show on the sheet, yet
        // stays within its own cell.
        const auto picture = addPicture(frame.insetBy(-12, -12), panel, true);
        panel->drawWithContext(canvas.context());
        picture->drawWithContext(canvas.context());
        // What the page does after the frontmost clipped picture.
        canvas.bitmap().saveGState();
        // The panel leaves its border out while it clips a picture, so it is stroked here, on top.
        // The saved state keeps stroke settings from reaching the next cell.
        panel->strokePath(*panel->outlinePath(), canvas.context());
        canvas.bitmap().restoreGState();
    }
    QImage sheet = canvas.bitmap().image().copy();
    {
        // The enclosing block ends the painter before the image is saved.
        QPainter painter(&sheet);
        painter.setPen(QColor(40, 40, 40));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        painter.setFont(font);
        for (int i = 0; i < 10; ++i)
            painter.drawText(QPointF((i % 5) * cell + 15, (i / 5) * cell + 20),
                             i < 9 ? Panel::localizedNameForShapeType(i) : QStringLiteral("User path"));
    }
    const QString file = tftest::contactSheetPath(QStringLiteral("panel-shapes.png"));
    // Stops the test if the folder cannot be made, since saving into it would then fail too.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(sheet.save(file));
    std::printf("contact sheet: %s\n", qPrintable(file));
}
