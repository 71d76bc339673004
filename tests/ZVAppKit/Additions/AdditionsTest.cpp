// Additions to events, views, bitmaps, transforms, fonts, strings and the workspace.

#include <ZVAppKit/Additions/NSAffineTransform+ZVAdditions.h>
#include <ZVAppKit/Additions/NSBitmapImageRep+ZVAdditions.h>
#include <ZVAppKit/Additions/NSEvent+ZVAdditions.h>
#include <ZVAppKit/Additions/NSFont+ZVAdditions.h>
#include <ZVAppKit/Additions/NSString+ZVAppKitAdditions.h>
#include <ZVAppKit/Additions/NSView+ZVAdditions.h>
#include <ZVAppKit/Additions/NSWorkspace+ZVAdditions.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Text/Font.h>
#include <Platform/UI/Images/BitmapImageRep.h>
#include <Platform/UI/Views/View.h>

#include <QDir>
#include <QSplitter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

using platform::Point;
using platform::Rect;
using namespace ZVAppKit;

namespace {

TEST(EventAdditions, ModifierKeys)
{
    // Follows Qt's naming on the Mac: ControlModifier stands for the Command key and MetaModifier
    // for the Control key. The first row therefore expects command and shift, not control.
    const struct {
        Qt::KeyboardModifiers held;
        bool command, option, control, shift;
    } cases[] = {
        {Qt::ControlModifier | Qt::ShiftModifier, true, false, false, true},
        {Qt::AltModifier, false, true, false, false},
        {Qt::MetaModifier, false, false, true, false},
        {Qt::NoModifier, false, false, false, false},
    };
    for (const auto& c : cases) {
        const platform::Event e = platform::Event::mouseEvent(platform::EventType::LeftMouseDown, Point(),
                                                              platform::Event::modifierFlagsFromQt(c.held), 0, nullptr);
        EXPECT_EQ(commandKeyIsDown(e), c.command);
        EXPECT_EQ(optionKeyIsDown(e), c.option);
        EXPECT_EQ(controlKeyIsDown(e), c.control);
        EXPECT_EQ(shiftKeyIsDown(e), c.shift);
    }
    const platform::Event both = platform::Event::mouseEvent(
        platform::EventType::LeftMouseDown, Point(), platform::CommandKeyMask | platform::ShiftKeyMask, 0, nullptr);
    // The two masks are separate bits, 0x100000 and 0x20000, so together they give 0x120000.
    EXPECT_EQ(both.modifierFlags(), 0x120000u);
}

TEST(EventAdditions, LocationInOtherWindowsAndInViews)
{
    QWidget first, second;
    first.setGeometry(100, 100, 300, 200);
    second.setGeometry(150, 130, 300, 200);
    // Lets one view be tested in both directions: the field decides whether y runs down from the
    // top or up from the bottom.
    struct FlippableView : platform::View {
        bool flipped = false;
        bool isFlipped() const override { return flipped; }
    };
    // The parent widget owns the view and deletes it, so there is no delete here.
    auto* view = new FlippableView;
    view->setParent(&first);
    view->setGeometry(10, 20, 100, 50);
    const platform::Event e =
        platform::Event::mouseEvent(platform::EventType::LeftMouseDown, Point(15, 30), 0, 0, &first);
    EXPECT_EQ(locationInWindow(e, &first), Point(15, 30));
    // The point is at (100 + 15, 100 + 30) = (115, 130) on the screen. Taking off the second
    // window's origin (150, 130) leaves (-35, 0); a point outside the window is a valid answer.
    EXPECT_EQ(locationInWindow(e, &second), Point(-35, 0));
    // The view starts at (10, 20), so the point is 5 across and 10 below its top. Its height is
    // 50, which makes y 50 - 10 = 40 when measured from the bottom.
    EXPECT_EQ(locationInView(e, *view), Point(5, 40));   // y up from the view's bottom
    view->flipped = true;
    EXPECT_EQ(locationInView(e, *view), Point(5, 10));
}

TEST(ViewAdditions, OrderByXAndEnclosingSplitView)
{
    QWidget a, b;
    a.setGeometry(10, 0, 5, 5);
    b.setGeometry(20, 50, 5, 5);
    EXPECT_EQ(compareSubviewsByX(a, b), -1);
    EXPECT_EQ(compareSubviewsByX(b, a), 1);
    // Equal left edges compare as 0 however far apart the views are vertically.
    b.move(10, 99);
    EXPECT_EQ(compareSubviewsByX(a, b), 0);

    QSplitter split;
    // The splitter takes ownership of the pane, and the pane of the inner widget.
    auto* pane = new QWidget;
    split.addWidget(pane);
    auto* inner = new QWidget(pane);
    // The search has to go past the direct parent: inner widget, pane, then splitter.
    EXPECT_EQ(enclosingSplitView(*inner), &split);
    // A split view does not count as enclosing itself.
    EXPECT_EQ(enclosingSplitView(split), nullptr);
}

TEST(BitmapAdditions, ResolutionFromAndToThePointSize)
{
    platform::BitmapImageRep rep(QImage(300, 150, QImage::Format_RGB32), platform::Size(72, 36));
    // Resolution is pixels × 72 / points: 300 × 72 / 72 across and 150 × 72 / 36 down, both 300.
    EXPECT_FLOAT_EQ(dpiX(rep), 300);
    EXPECT_FLOAT_EQ(dpiY(rep), 300);
    // Setting a resolution changes the size in points and leaves the pixels alone: 300 × 72 / 150
    // = 144. The other side keeps its 36.
    setdpiX(rep, 150);
    EXPECT_EQ(rep.size(), platform::Size(144, 36));
    // The height follows in the same way: 150 × 72 / 72 = 150.
    setdpiY(rep, 72);
    EXPECT_EQ(rep.size(), platform::Size(144, 150));
    setdpiX(rep, 0);   // no resolution to set: the size stays
    EXPECT_EQ(rep.size(), platform::Size(144, 150));
}

TEST(TransformAdditions, AboutAPointBetweenRectsAndTransformedBounds)
{
    const Point p(10, 20);
    const platform::AffineTransform scale = transformToScaleXBy(2, 3, p);
    EXPECT_EQ(scale.apply(p), p);
    // The offset from the fixed point, (1, 1), is scaled to (2, 3) and added back to (10, 20).
    EXPECT_EQ(scale.apply(Point(11, 21)), Point(12, 23));
    const platform::AffineTransform turn = transformToRotateByDegrees(90, p);
    const Point turned = turn.apply(Point(11, 20));   // counter-clockwise with y up
    // Compared with a tolerance because the cosine of 90° is not exactly 0 in floating point.
    EXPECT_NEAR(turned.x, 10, 1e-12);
    EXPECT_NEAR(turned.y, 21, 1e-12);
    // The factors are 30 / 10 = 3 across and 10 / 20 = 0.5 up, so the far corner lands at (100 +
    // 30, 50 + 10).
    const platform::AffineTransform between = transformFromRect(Rect(0, 0, 10, 20), Rect(100, 50, 30, 10));
    EXPECT_EQ(between.apply(Point(0, 0)), Point(100, 50));
    EXPECT_EQ(between.apply(Point(10, 20)), Point(130, 60));

    // A 100 × 50 rectangle turned a quarter is 50 × 100; at 45° the midpoints' box is
    // smaller than the true bounds.
    const Rect quarter = transformRect(platform::AffineTransform::rotation(M_PI / 2), Rect(0, 0, 100, 50));
    EXPECT_NEAR(quarter.width(), 50, 1e-4);
    EXPECT_NEAR(quarter.height(), 100, 1e-4);
    // A counter-clockwise turn sends y to -x, so heights 0 to 50 become x from -50 to 0.
    EXPECT_NEAR(quarter.minX(), -50, 1e-4);
    const Rect slanted = transformRect(platform::AffineTransform::rotation(M_PI / 4), Rect(0, 0, 100, 100));
    // The midpoints of the square's edges turn to x = ±35.36, a width of about 70.7. The corners
    // would span about 141.4, so callers must not take this box as covering the whole shape.
    EXPECT_NEAR(slanted.width(), 100 * std::sqrt(0.5), 1e-3);
}

TEST(FontAdditions, EqualByNameAndSize)
{
    const platform::Font font = platform::Font::fontWithName(QStringLiteral("DejaVuSans"), 12);
    // Without this font installed the comparisons below would say nothing.
    ASSERT_FALSE(font.isNull());
    // The value comes from a second lookup, so equality must rest on name and size, not on sharing
    // one object.
    EXPECT_TRUE(isEqualToValueOfObject(font, platform::Font::fontWithName(QStringLiteral("DejaVuSans"), 12).toValue()));
    EXPECT_FALSE(isEqualToValueOfObject(font, font.withSize(13).toValue()));
    EXPECT_FALSE(isEqualToValueOfObject(font, platform::Font::fontWithName(QStringLiteral("DejaVuSans-Bold"), 12).toValue()));
    // A value that holds a string is unequal even when the string is the font's name.
    EXPECT_FALSE(isEqualToValueOfObject(font, platform::Value(QStringLiteral("DejaVuSans"))));
}

// Rows of the picture that hold any ink.
std::pair<int, int> inkRows(const QImage& image)
{
    // Both stay -1 when the picture has no ink, which callers can test for. One inked pixel is
    // enough for a row, so the inner loop stops there.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

TEST(StringAdditions, SizeAndDrawingUprightFromTheTop)
{
    const platform::Font font = platform::Font::fontWithName(QStringLiteral("DejaVuSans"), 20);
    const platform::Size size = sizeWithFont(QStringLiteral("Boom"), font);
    EXPECT_GT(size.width, 40);
    // At 20 points a line is about 24 high; the margin of 2 allows for differences in font
    // metrics.
    EXPECT_NEAR(size.height, 24, 2);
    QImage shots[2];
    for (bool flipped : {false, true}) {
        auto bitmap = platform::BitmapContext::create(120, 60, 1, flipped);
        {
            // The context is current just inside this block, so it is released before the picture
            // is read.
            platform::GraphicsContext::CurrentScope scope(bitmap.get());
            // The rectangle's top is 10 points below the bitmap's top either way.
            const Rect box = flipped ? Rect(5, 10, 110, 40) : Rect(5, 10, 110, 40);
            drawInRect(QStringLiteral("Boom"), box, font);
        }
        // The deep copy keeps the pixels after the bitmap goes away at the end of the pass.
        shots[flipped] = bitmap->image().copy();
        const auto [top, bottom] = inkRows(shots[flipped]);
        // A top of -1 means that nothing was drawn, and the range checks below would then mislead.
        ASSERT_GE(top, 0);
        if (flipped) {
            EXPECT_GE(top, 10);
            // The limit is the box's top at row 10 plus the largest accepted line height, 24 + 2.
            // Text set at the bottom of the box would break it.
            EXPECT_LT(bottom, 10 + 26);
        } else {
            EXPECT_GE(top, 60 - 50);   // the rectangle spans rows 10 to 50 from the top
            EXPECT_LT(bottom, 10 + 26);
        }
    }
    // Upright in both: the same ink where the boxes coincide (y up box 10..50 from the
    // bottom is 10..50 from the top too).
    EXPECT_EQ(inkRows(shots[0]), inkRows(shots[1]));
}

TEST(WorkspaceAdditions, LocalFoldersAreLocal)
{
    QTemporaryDir folder;
    EXPECT_TRUE(isPathLocal(folder.path()));
    // Neither the subfolder nor the file exists, yet the answer must still be true, so a path can
    // be checked before anything is written there.
    EXPECT_TRUE(isPathLocal(QDir(folder.path()).filePath(QStringLiteral("not yet there/page.tf"))));
}

}  // namespace
