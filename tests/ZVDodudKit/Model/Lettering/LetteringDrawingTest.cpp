// Drawing lettering: joined and unjoined glyphs, the fast path, the 3D extrusion and the
// extent it widens, and a contact sheet of every deformation to be looked at.

#include "LetteringTestSupport.h"

#include <ZVDodudKit/Model/Drawing/PlainDrawingContext.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVGraphicsKit/Brush/ZV3DPathRenderer.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <tests/support/Pixels.h>
#include <tests/support/TestPaths.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/Color.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace letteringtest;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

class LetteringDrawingTest : public modeltest::ModelTest {};

// A canvas like a page: y down from the top-left, `scale` pixels per point.
struct Canvas {
    // The caller gives the size in points, and the backing store holds that size times the scale:
    // 1360 by 800 points at scale 2 makes 2720 by 1600 pixels.
    Canvas(int w, int h, double scale = 1)
        : bitmap(tftest::makeBitmap(int(w * scale), int(h * scale), scale, true)), context(bitmap.get())
    {
        context.drawingScale = float(scale);
    }
    // Pixels in the rect (points) painted in anything but white.
    int painted(const Rect& r, double scale = 1) const
    {
        // Rect edges are truncated to whole pixels and the far edges left out: 10.5 to 20.5 at
        // scale 2 covers pixels 21 to 40. The alpha test keeps untouched pixels of an unfilled
        // canvas from counting as black, and the limit of 250 lets nearly white ones pass as
        // white. The scale must be the one the canvas was made with.
        int n = 0;
        for (int y = int(r.minY() * scale); y < int(r.maxY() * scale); ++y)
            for (int x = int(r.minX() * scale); x < int(r.maxX() * scale); ++x)
                if (const tftest::Pixel p = tftest::pixelAt(*bitmap, x, y); p.a > 0 && (p.r < 250 || p.g < 250 || p.b < 250))
                    ++n;
        return n;
    }
    // Must stay declared before the context: members are initialised in this order, and the
    // context is built from this pointer.
    std::unique_ptr<platform::BitmapContext> bitmap;
    ZVDodudModel::PlainDrawingContext context;
};

std::shared_ptr<Lettering> lettering(const QString& text, Size size = Size(240, 80))
{
    auto style = Stylesheet::defaultStyleForType(QStringLiteral("Lettering"));
    auto l = std::make_shared<Lettering>(size, style, text);
    // Replaces the default style's font, which may fall back to the system font, so that the glyph
    // shapes the pixel checks rely on come from a known face.
    l->setValueForKey(dejaVuBold(48).toValue(), StyleFontFont);
    return l;
}

// Moves the top-middle (or bottom-middle) node by the offset, as the reshape editor does.
void dragMiddleNode(Lettering& l, std::size_t index, Point offset)
{
    // The editing path is a copy, so moving its node changes nothing in the lettering until
    // replacePath hands it back. The outline's nodes run clockwise on the page from the top left:
    // 0, 2, 3 and 5 are the corners, 1 the top middle and 4 the bottom middle.
    std::shared_ptr<Path> editing = l.editingPath();
    PathNode& node = *editing->nodes()[index];
    node.changeLocation(Point(node.location().x + offset.x, node.location().y + offset.y));
    // The flag has to be set before replacePath. A middle node not marked as edited is put back at
    // the midpoint of its two corners, so the drag would be lost: in a 240 by 80 frame a top node
    // dragged to (120, -35) would return to (120, 0). Any index other than 1 counts as the bottom
    // node here.
    if (index == 1)
        l.setTopNodeIsEdited(true);
    else
        l.setBottomNodeIsEdited(true);
    l.replacePath(*editing);
}

// Moves a corner node, as the reshape editor does.
void dragCorner(Lettering& l, std::size_t index, Point offset)
{
    // No edited flag is set, so middle nodes that were never dragged follow to the new midpoints
    // of their edges.
    std::shared_ptr<Path> editing = l.editingPath();
    PathNode& node = *editing->nodes()[index];
    node.changeLocation(Point(node.location().x + offset.x, node.location().y + offset.y));
    l.replacePath(*editing);
}

void extrude(Lettering& l)
{
    l.setBoolValue(true, Style3DEnabled);
    l.setFloatValue(30, Style3DXOffset);
    l.setFloatValue(-30, Style3DYOffset);
    // The depth scales the offsets: 30 * 0.35 gives an extrusion about 10.5 points long to the
    // right and, with the negative Y offset, down the page. The extent test below depends on these
    // numbers.
    l.setFloatValue(0.35f, Style3DDepth);
    l.setFloatValue(0, Style3DPerspective);
    l.setValueForKey(Color::colorWithCalibratedRed(0.85, 0.2, 0.1).toValue(), Style3DColor);
}

struct Entry {
    QString label;
    // A factory rather than a finished lettering, so each one is built only when its turn to be
    // drawn comes.
    std::function<std::shared_ptr<Lettering>()> make;
};

// The position in this list decides the cell on the sheet, filled row by row, so an entry inserted
// in the middle shifts all that follow it.
std::vector<Entry> sheetEntries()
{
    std::vector<Entry> entries;
    entries.push_back({"plain, joined", [] { return lettering(QStringLiteral("KAPOW!")); }});
    entries.push_back({"spread 8", [] {
                           auto l = lettering(QStringLiteral("KAPOW!"));
                           l->setSpread(8);
                           return l;
                       }});
    entries.push_back({"skew 4", [] {
                           auto l = lettering(QStringLiteral("KAPOW!"));
                           l->setSkew(4);
                           return l;
                       }});
    entries.push_back({"stagger 6", [] {
                           auto l = lettering(QStringLiteral("KAPOW!"));
                           l->setStagger(6);
                           return l;
                       }});
    entries.push_back({"top arched up", [] {
                           auto l = lettering(QStringLiteral("KAPOW!"));
                           dragMiddleNode(*l, 1, Point(0, -35));
                           return l;
                       }});
    entries.push_back({"bulge (top up, bottom down)", [] {
                           auto l = lettering(QStringLiteral("KAPOW!"));
                           dragMiddleNode(*l, 1, Point(0, -25));
                           dragMiddleNode(*l, 4, Point(0, 25));
                           return l;
                       }});
    entries.push_back({"perspective (right corners in)", [] {
                           auto l = lettering(QStringLiteral("KAPOW!"));
                           // In the 240 by 80 frame the right edge shrinks from 80 to 36 points.
                           // The middle nodes are not marked as edited, so they settle at heights
                           // 11 and 69, half-way along the slanted edges.
                           dragCorner(*l, 2, Point(0, 22));
                           dragCorner(*l, 3, Point(0, -22));
                           return l;
                       }});
    entries.push_back({"wave (stagger + arch)", [] {
                           auto l = lettering(QStringLiteral("WHOOSH"));
                           l->setStagger(5);
                           // Both middle nodes go down by the same amount, so the band of text
                           // sags in the middle instead of growing thicker there.
                           dragMiddleNode(*l, 1, Point(0, 25));
                           dragMiddleNode(*l, 4, Point(0, 25));
                           return l;
                       }});
    entries.push_back({"3D extrusion", [] {
                           auto l = lettering(QStringLiteral("BLAM!"));
                           extrude(*l);
                           return l;
                       }});
    entries.push_back({"3D + arch + perspective", [] {
                           auto l = lettering(QStringLiteral("BLAM!"));
                           extrude(*l);
                           l->setFloatValue(0.3f, Style3DPerspective);
                           dragMiddleNode(*l, 1, Point(0, -30));
                           return l;
                       }});
    entries.push_back({"joined: office (ligature)", [] { return lettering(QStringLiteral("office")); }});
    entries.push_back({"unjoined: office", [] {
                           auto l = lettering(QStringLiteral("office"));
                           // Turning joining off also turns ligatures off, so "ffi" is set as
                           // separate letters here, unlike in the entry before.
                           l->setBoolValue(false, StyleLetteringJoined);
                           return l;
                       }});
    // The string is in reading order, while glyphs are laid out in display order: the word's first
    // letter must appear at its right end.
    entries.push_back({"right to left", [] { return lettering(QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD!")); }});
    entries.push_back({"rotated 12\u00B0", [] {
                           auto l = lettering(QStringLiteral("ZAP!"));
                           l->rotateByDegrees(12);
                           return l;
                       }});
    entries.push_back({"spread -4 + skew -3", [] {
                           auto l = lettering(QStringLiteral("CRASH"));
                           l->setSpread(-4);
                           l->setSkew(-3);
                           return l;
                       }});
    entries.push_back({"unjoined + 3D", [] {
                           auto l = lettering(QStringLiteral("BOOM"));
                           l->setBoolValue(false, StyleLetteringJoined);
                           extrude(*l);
                           return l;
                       }});
    return entries;
}

constexpr int kColumns = 4;
constexpr double kCellWidth = 340, kCellHeight = 200;

// Puts the lettering 120 points below the top of its 200-point cell, the middle of what remains
// under a 40-point strip for the label. Index 5 is column 1, row 1, which gives (510, 320).
Point cellCentre(std::size_t index)
{
    const int column = int(index) % kColumns, row = int(index) / kColumns;
    return Point(column * kCellWidth + kCellWidth / 2, row * kCellHeight + 40 + 80);
}

// Solid colours, one stroke, no extra outlines: pixels tell fill from stroke.
void flatColours(Lettering& l)
{
    // The checks read the blue channel for fill and the red one for stroke, so these two colours
    // must stay pure. The 2-point stroke reaches 1 point to either side of the outline.
    l.setValueForKey(Value(ZVGradient::gradientWithSingleColor(Color::colorWithCalibratedRed(0, 0, 1))), StyleFillGradient);
    l.setValueForKey(Color::colorWithCalibratedRed(1, 0, 0).toValue(), StyleStrokeColor);
    l.setIntValue(1, StyleStrokeOutlineCount);
    l.setFloatValue(2, StyleStrokeWidth);
}

// Applies no scale, so it is right only for a canvas made at scale 1.
tftest::Pixel pixelAtPoint(const Canvas& canvas, Point p)
{
    return tftest::pixelAt(*canvas.bitmap, int(p.x), int(p.y));
}

}  // namespace

TEST_F(LetteringDrawingTest, JoinedGlyphsAreOneShapeUnjoinedOnesEachHaveTheirStroke)
{
    // Two bars pushed into each other: the first glyph's right edge lies inside the second.
    auto make = [](bool joined) {
        auto l = lettering(QStringLiteral("II"), Size(60, 80));
        flatColours(*l);
        l->setSpread(-12);
        l->setBoolValue(joined, StyleLetteringJoined);
        // The lettering's centre is now (100, 100). Glyph bounds are relative to that centre,
        // which is why 100 is added wherever a pixel is read below.
        l->moveToPoint(Point(100, 100));
        return l;
    };
    for (const bool joined : {true, false}) {
        auto l = make(joined);
        Canvas canvas(200, 200);
        l->drawWithContext(canvas.context);
        const auto& glyphs = l->_transformedGlyphs();
        ASSERT_EQ(glyphs.size(), 2u);
        // The list holds the last glyph first, so index 1 is the left bar and index 0 the right
        // one.
        const Rect first = glyphs[1]->bounds(), second = glyphs[0]->bounds();
        // More than 4 points of overlap keep the sampled edge clear of the second bar's own left
        // stroke, which would otherwise give red in the joined case too.
        ASSERT_GT(first.maxX(), second.minX() + 4) << "the bars overlap";
        // Where the first bar's right edge runs through the second bar.
        const Point edge(100 + first.maxX(), 100);
        const tftest::Pixel p = pixelAtPoint(canvas, edge);
        if (joined) {
            EXPECT_GT(p.b, 200) << "inside the merged shape: fill";
            EXPECT_LT(p.r, 60);
        } else {
            EXPECT_GT(p.r, 200) << "the first glyph, drawn last, strokes its edge over the second";
        }
        // Both fill their middle.
        EXPECT_GT(pixelAtPoint(canvas, Point(100 + (first.minX() + first.maxX()) / 2, 100)).b, 200);
    }

    // While the text is edited in place nothing is drawn.
    auto editing = make(true);
    editing->setTextIsBeingEdited(true);
    Canvas blank(200, 200);
    editing->drawWithContext(blank.context);
    EXPECT_EQ(blank.painted(Rect(0, 0, 200, 200)), 0);
}

// An export purges every page after drawing it: the lettering lets go of its glyph
// outlines, its bent glyphs and its 3D faces, and the next draw makes them again to the
// same pixels.
TEST_F(LetteringDrawingTest, APurgedLetteringDrawsTheSamePixelsAgain)
{
    // Each case leaves different things to be rebuilt after the purge; the last one needs bent
    // glyphs and 3D faces as well.
    struct Case {
        const char* what;
        std::function<void(Lettering&)> setUp;
    };
    const std::vector<Case> cases = {
        {"plain", [](Lettering&) {}},
        {"joined", [](Lettering& l) { l.setBoolValue(true, StyleLetteringJoined); }},
        {"bent and extruded", [](Lettering& l) {
             dragMiddleNode(l, 1, Point(0, -20));
             extrude(l);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto l = lettering(QStringLiteral("KAPOW"), Size(240, 80));
        flatColours(*l);
        l->moveToPoint(Point(150, 100));
        c.setUp(*l);
        // Every call draws on a fresh canvas, which is gone when the lambda returns, so the image
        // has to be copied to outlive it.
        auto draw = [&] {
            Canvas canvas(300, 200);
            l->drawWithContext(canvas.context);
            return canvas.bitmap->image().copy();
        };
        const QImage first = draw();
        // Taken before the purge, to be compared with the extent worked out again from rebuilt
        // outlines.
        const Rect extent = l->strokedExtent();
        l->purge();
        EXPECT_EQ(draw(), first);
        EXPECT_EQ(l->strokedExtent(), extent);
    }
}

TEST_F(LetteringDrawingTest, ExtrusionWidensTheExtentAndIsLeftOutWhileInteracting)
{
    auto l = lettering(QStringLiteral("HI"), Size(120, 60));
    flatColours(*l);
    l->moveToPoint(Point(150, 150));
    // Measured before extruding, so that the differences below are due to the extrusion alone.
    const Rect flat = l->strokedExtent();
    extrude(*l);   // 30 right, 30 up in style terms: down and right on the page, depth 0.35
    const Rect deep = l->strokedExtent();
    // About 10.5 points are expected on the right and at the bottom, while the left and top edges
    // stay put; 3.5 points of slack still tell the two apart.
    EXPECT_NEAR(deep.maxX() - flat.maxX(), 30 * 0.35, 3.5);
    EXPECT_NEAR(deep.maxY() - flat.maxY(), 30 * 0.35, 3.5);
    EXPECT_NEAR(deep.minX(), flat.minX(), 3.5);
    EXPECT_NEAR(deep.minY(), flat.minY(), 3.5);
    EXPECT_TRUE(l->styledExtent().contains(deep));
    // Turned, the extent turns with it.
    l->rotateByDegrees(90);
    // A quarter turn swaps the sides, so the turned width must match the former height.
    const Rect turned = l->strokedExtent();
    EXPECT_NEAR(turned.width(), deep.height(), 1);
    l->rotateByDegrees(0);

    // The extrusion lies beyond the glyphs' lower right: drawn normally, left out on the
    // fast path (where the glyphs are drawn one by one).
    const auto& glyphs = l->_transformedGlyphs();
    // The null rect adds nothing to a union, so the result is the bounds of the glyphs alone.
    Rect text = Rect::null();
    for (const auto& g : glyphs)
        text = text.unionWith(g->bounds());
    // Four points beyond the glyphs is outside the 1-point reach of the stroke but inside the
    // extrusion of about 10.5 points. Only the extrusion can colour this pixel.
    const Point corner(150 + text.maxX() + 4, 150 + text.maxY() + 4);
    for (const bool fast : {false, true}) {
        Canvas canvas(300, 300);
        canvas.context.fastDrawPath = fast;
        l->drawWithContext(canvas.context);
        // The canvas was never filled, so alpha 0 means that nothing was drawn here.
        const tftest::Pixel p = pixelAtPoint(canvas, corner);
        if (fast)
            EXPECT_EQ(p.a, 0) << "no extrusion while interacting";
        else
            EXPECT_GT(p.a, 200) << "the extrusion's side";
        EXPECT_GT(canvas.painted(Rect(150 + text.minX(), 150 + text.minY(), text.width(), text.height())), 500);
    }

    // The extrusion is of the stroked outline: a wider stroke makes it anew.
    const Rect before = l->strokedExtent();
    // Going from 2 to 8 points adds 3 on each side, 6 in width, hence the margin of 5 in the
    // checks. A renderer kept from the thinner stroke would fail the second one.
    l->setFloatValue(8, StyleStrokeWidth);
    EXPECT_GT(l->strokedExtent().width(), before.width() + 5);
    EXPECT_GT(l->threeDRenderer()->bounds().width(), before.width() + 5);
}

// The look of the sheet is left to the eye. What is checked is that the graphics states balance,
// the file is saved and each lettering leaves enough paint within its extent.
TEST_F(LetteringDrawingTest, ContactSheetOfDeformationsAndExtrusion)
{
    const std::vector<Entry> entries = sheetEntries();
    // Rounds up to whole rows: 16 entries give 19 / 4 = 4, and a seventeenth would give 5.
    const int rows = int(entries.size() + kColumns - 1) / kColumns;
    const double scale = 2;
    Canvas canvas(int(kColumns * kCellWidth), int(rows * kCellHeight), scale);
    canvas.bitmap->setFillColor(platform::RGBAColor{1, 1, 1, 1});
    // A white page makes the saved sheet readable, and painted() does not count white.
    canvas.bitmap->fillRect(Rect(0, 0, kColumns * kCellWidth, rows * kCellHeight));
    canvas.context.drawsHighQuality = true;

    QElapsedTimer timer;
    timer.start();
    std::vector<Rect> extents;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::shared_ptr<Lettering> l = entries[i].make();
        l->moveToPoint(cellCentre(i));
        l->drawWithContext(canvas.context);
        // In page points, like the drawing. It serves both for the dashed frame and as the area
        // searched for paint at the end, where 2000 pixels at scale 2 are 500 square points.
        extents.push_back(l->styledExtent());
    }
    std::printf("contact sheet: %d letterings drawn in %lld ms\n", int(entries.size()), qint64(timer.elapsed()));
    // Every graphics state saved while drawing must have been restored; one left over would carry
    // its transform or clip into the letterings after it.
    ASSERT_EQ(canvas.bitmap->gStateDepth(), 0);

    // Labels and frames are painted on this copy only. On the canvas itself they would count as
    // paint in the last check, and an empty lettering could pass.
    QImage sheet = canvas.bitmap->image().copy();
    // With a ratio of 1 the painter works in raw pixels, so the coordinates below are multiplied
    // by the scale by hand, and the 22-pixel font is 11 points high on the page.
    sheet.setDevicePixelRatio(1);
    {
        // The inner block ends the painter before the sheet is saved.
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(22);
        painter.setFont(font);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const int column = int(i) % kColumns, row = int(i) / kColumns;
            painter.setPen(QColor(40, 40, 40));
            painter.drawText(QPointF((column * kCellWidth + 12) * scale, (row * kCellHeight + 24) * scale), entries[i].label);
            // The styled extent, faintly: everything drawn must lie inside it.
            painter.setPen(QPen(QColor(120, 160, 255), 1, Qt::DashLine));
            const Rect& r = extents[i];
            painter.drawRect(QRectF(r.minX() * scale, r.minY() * scale, r.width() * scale, r.height() * scale));
        }
    }
    const QString file = tftest::contactSheetPath(QStringLiteral("lettering.png"));
    // Saving an image does not create missing folders, so they are made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(sheet.save(file));
    std::printf("contact sheet: %s\n", file.toLocal8Bit().constData());

    // Every lettering painted in its cell.
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_GT(canvas.painted(extents[i], scale), 2000) << entries[i].label.toStdString();
}
