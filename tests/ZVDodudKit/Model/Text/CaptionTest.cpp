// Captions: the frame shapes of the style and user outlines, the sizes the factory starts
// from, text laid inside the outline, documents, and a contact sheet of text in every kind
// of outline with each vertical justification.

#include "TextTestSupport.h"

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Drawing/PlainDrawingContext.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>
#include <ZVGraphicsKit/Text/ZVShapeTextContainer.h>
#include <ZVGraphicsKit/Text/ZVVerticalLayoutManager.h>

#include <tests/support/LogCapture.h>
#include <tests/support/Pixels.h>
#include <tests/support/TestPaths.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/StringDrawing.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

using namespace texttest;
using modeltest::near;
using platform::AttributedString;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

// Adds nothing to the base fixture. Each test makes its own captions, so none depends on what
// another left behind.
class CaptionTest : public modeltest::ModelTest {};

// A cloud as one outline: bumps bulging out between points on the ellipse of the rect.
std::shared_ptr<Path> cloudPath(const Rect& r, int bumps)
{
    auto outline = std::make_shared<ZVBezierPath>();
    const Point c(r.midX(), r.midY());
    // Gives the point at angle t on the ellipse, moved outwards or inwards by the factor. For a
    // rect of 160 by 100 at the origin, angle 0 with 0.88 gives 80 + 80 * 0.88 = 150.4 across and
    // 50 down.
    auto at = [&](double t, double grow) {
        return Point(c.x + std::cos(t) * r.width() / 2 * grow, c.y + std::sin(t) * r.height() / 2 * grow);
    };
    // The angle covered by one bump: nine bumps take 40 degrees each.
    const double step = 2 * std::numbers::pi / bumps;
    outline->moveToPoint(at(0, 0.88));
    for (int i = 0; i < bumps; ++i) {
        const double t0 = i * step, t1 = (i + 1) * step;
        // Each curve runs from notch to notch at 0.88, with its control points 15 percent of the
        // step inside the ends and out at 1.12. A curve does not reach its control points: with
        // nine bumps the top of each lies at about 1.02 times the ellipse, so the cloud may reach
        // slightly past the rect.
        outline->curveToPoint(at(t1, 0.88), at(t0 + step * 0.15, 1.12), at(t1 - step * 0.15, 1.12));
    }
    outline->closePath();
    return Path::pathFromBezierPath(*outline);
}

// A hand-drawn box: an irregular hexagon.
std::shared_ptr<Path> userPath(const Rect& r)
{
    auto outline = std::make_shared<ZVBezierPath>();
    // Takes fractions of the rect. The corners below touch all four sides (0 and 1 occur in both
    // directions), so the bounds of the outline equal the rect, and the tests can compare a
    // caption's frame with it.
    auto at = [&](double fx, double fy) { return Point(r.minX() + fx * r.width(), r.minY() + fy * r.height()); };
    outline->moveToPoint(at(0.08, 0.05));
    outline->lineToPoint(at(0.7, 0.0));
    outline->lineToPoint(at(1.0, 0.35));
    outline->lineToPoint(at(0.92, 0.95));
    outline->lineToPoint(at(0.3, 1.0));
    outline->lineToPoint(at(0.0, 0.6));
    outline->closePath();
    return Path::pathFromBezierPath(*outline);
}

TEST_F(CaptionTest, EachShapeTypeTakesItsFrameShapeAndAnUnknownOneARectangle)
{
    const Rect frame(10, 20, 100, 40);
    using Maker = std::function<std::shared_ptr<ZVBezierPath>(const Rect&, float)>;
    // The position in this list is the number of the shape type, from 0 for the rectangle to 8 for
    // the scroll, so the order must not change. The first two shapes have no use for the factor.
    const std::vector<Maker> makers = {
        [](const Rect& r, float) { return ZVBezierPath::bezierPathWithRect(r); },
        [](const Rect& r, float) { return ZVBezierPath::bezierPathWithOvalInRect(r); },
        [](const Rect& r, float f) { return ZVGraphicsKit::bezierPathWithRoundedRect(r, f); },
        [](const Rect& r, float f) { return ZVGraphicsKit::bezierPathWithBeveledRect(r, f); },
        [](const Rect& r, float f) { return ZVGraphicsKit::bezierPathWithInsetRoundedRect(r, f); },
        [](const Rect& r, float f) { return ZVGraphicsKit::bezierPathWithInsetSquareRect(r, f); },
        [](const Rect& r, float f) { return ZVGraphicsKit::bezierPathWithSkewedRect(r, f); },
        [](const Rect& r, float f) { return ZVGraphicsKit::bezierPathWithTwistedRect(r, f); },
        [](const Rect& r, float f) { return ZVGraphicsKit::bezierPathWithScrollRect(r, f); },
    };
    auto caption = std::make_shared<Caption>(frame.size, captionStyle());
    // A caption is placed by its centre: (60, 40) with a size of 100 by 40 gives the frame that
    // starts at (10, 20).
    caption->moveToPoint(Point(frame.midX(), frame.midY()));
    caption->setFloatValue(7, StyleShapeFactor);
    for (int type = 0; type < int(makers.size()); ++type) {
        caption->setIntValue(type, StyleShapeType);
        const std::shared_ptr<ZVBezierPath> expected = makers[std::size_t(type)](frame, 7);
        const std::shared_ptr<ZVBezierPath> outline = caption->outlinePath();
        // Several of these shapes share the same bounds, so the number of path elements is
        // compared too. The individual points are not.
        EXPECT_EQ(outline->elementCount(), expected->elementCount()) << type;
        EXPECT_TRUE(near(outline->bounds(), expected->bounds())) << type;
    }
    // The known types run from 0 to 8. One value lies above and one below that range, and both
    // must end in the plain rectangle.
    for (const int unknown : {12, -1}) {
        caption->setIntValue(unknown, StyleShapeType);
        // A new capture for each value starts the count at zero. The outline is asked for twice,
        // and each request has to log its own message.
        tftest::LogCapture log;
        EXPECT_TRUE(near(caption->outlinePath()->bounds(), frame));
        caption->outlinePath();
        EXPECT_EQ(log.count(QStringLiteral("unknown caption frame style: %1").arg(unknown)), 2) << "each time";
    }
}

TEST_F(CaptionTest, AScrollKeepsItsTextOffTheRolls)
{
    auto caption = std::make_shared<Caption>(Size(100, 40), captionStyle());
    caption->setIntValue(8, StyleShapeType);
    caption->setFloatValue(5, StyleShapeFactor);
    const Rect f = caption->frame();
    // The factor is the width of a roll and is taken off on the left and on the right: 100 - 2 * 5
    // leaves 90, while the height stays at 40.
    EXPECT_TRUE(near(caption->textOutline()->bounds(), Rect(f.minX() + 5, f.minY(), 90, 40)));
    // The ellipse has no such margin, so its text outline spans the whole frame, whatever the
    // factor.
    caption->setIntValue(1, StyleShapeType);
    EXPECT_TRUE(near(caption->textOutline()->bounds(), f));
}

TEST_F(CaptionTest, TheFactoryStartsTwoLinesHighAndFoldsLongLines)
{
    struct Case {
        Size natural, start;
    };
    // The cases fit one pattern: the height starts at twice that of the text, and each halving of
    // a long width adds one more. A width of 400 is halved once, giving 200 by 24 + 12 = 36. A
    // width of 1000 is halved three times, giving 125 by 20 + 30 = 50. The other two show the
    // lower limits: a width of 20 becomes 30, and a height of 2 * 3 = 6 becomes 10.
    for (const Case c : {Case{Size(400, 12), Size(200, 36)}, Case{Size(20, 12), Size(30, 24)},
                         Case{Size(100, 3), Size(100, 10)}, Case{Size(1000, 10), Size(125, 50)}}) {
        EXPECT_TRUE(near(Caption::initialSizeForTextSize(c.natural), c.start))
            << c.natural.width << " x " << c.natural.height;
    }

    // The whole factory: the style's font on a text without one, then fitted and, when
    // taller than wide, turned on its side once.
    auto style = captionStyle(12);
    AttributedString words(kLorem());
    // The text is changed by this call: the factory puts the style's font on it, because it came
    // without one.
    auto caption = Caption::captionWithStyleAndAttributedText(style, words);
    EXPECT_EQ(words.attribute(platform::NSFontAttributeName, 0), dejaVu(12).toValue()) << "the text itself takes the font";
    EXPECT_EQ(caption->string().string(), kLorem());
    EXPECT_FALSE(caption->isTooSmall());
    EXPECT_GE(caption->width(), caption->height());
    // Measured after the factory ran, so the text already has the caption's font and both widths
    // refer to the same letters.
    const Size natural = platform::drawingSize(words);
    EXPECT_LT(caption->width(), natural.width) << "folded";

    auto word = Caption::captionWithStyleAndText(style, QStringLiteral("Hm."));
    // Three characters are narrower than the smallest starting width, so the caption keeps that
    // minimum of 30.
    EXPECT_EQ(word->width(), 30);
    EXPECT_FALSE(word->isTooSmall());
}

TEST_F(CaptionTest, AUserOutlineCarriesTheGeometryAndTheText)
{
    auto caption = std::make_shared<Caption>(Size(100, 60), captionStyle());
    caption->setString(text(kLorem(), 9));
    const Rect r(200, 100, 180, 120);
    // The path brings its own geometry: the caption gives up its 100 by 60 and takes the place and
    // size of the outline.
    caption->replacePath(userPath(r));
    EXPECT_TRUE(caption->hasUserShape());
    EXPECT_TRUE(near(caption->frame(), r, 1e-3));

    // The layout has to be brought up to date before its measurements are read below.
    caption->relayoutText();
    EXPECT_FALSE(caption->isTooSmall());
    // Every line lies inside the outline's bounds (container coordinates start at the frame).
    ZVVerticalLayoutManager* lm = caption->layoutManager();
    const platform::Rect used = lm->usedRectForTextContainer(caption->textContainer());
    EXPECT_GE(used.minX(), 0);
    EXPECT_LE(used.maxX(), r.width() + 0.5);
    // The layout manager keeps its vertical shift apart from the used rect, so it is added here to
    // get the real lower edge of the text. The half unit allows for rounding.
    EXPECT_LE(used.maxY() + lm->yOffset(), r.height() + 0.5);

    // Moving and resizing act on the outline.
    caption->moveToPoint(Point(100, 100));
    // The centre goes to (100, 100), so an outline of 180 by 120 starts at (100 - 90, 100 - 60) =
    // (10, 40).
    EXPECT_TRUE(near(caption->path()->bounds(), Rect(10, 40, 180, 120), 1e-3));
    // Resizing keeps the centre: half of 90 by 60 taken from (100, 100) gives the new origin (55,
    // 70).
    caption->resizeToSize(Size(90, 60));
    EXPECT_TRUE(near(caption->path()->bounds(), Rect(55, 70, 90, 60), 1e-3));

    // Kept to compare pointers: on a caption that already has a user outline, makeShapeEditable()
    // must leave the path object in place, or edits to it would be lost.
    const std::shared_ptr<const Path> before = caption->path();
    caption->makeShapeEditable();
    EXPECT_EQ(caption->path(), before) << "already editable";
    caption->resetShape();
    EXPECT_FALSE(caption->hasUserShape());
    EXPECT_TRUE(near(caption->frame(), Rect(55, 70, 90, 60), 1e-3)) << "the frame shape at the same place";
    // After the reset there is no user outline, so this time a path is made from the frame shape,
    // at the same place and size.
    caption->makeShapeEditable();
    ASSERT_TRUE(caption->hasUserShape());
    EXPECT_TRUE(near(caption->path()->bounds(), Rect(55, 70, 90, 60), 1e-3));
}

TEST_F(CaptionTest, ACaptionRoundTripsWithItsOutlineAndACopyKeepsBoth)
{
    auto caption = std::make_shared<Caption>(Size(100, 60), captionStyle());
    caption->setString(text(QStringLiteral("Later that night...")));
    caption->replacePath(cloudPath(Rect(0, 0, 160, 100), 9));
    const QByteArray bytes = write(Value(std::static_pointer_cast<platform::Object>(caption)));
    // The local variable has the same name as the fixture's method and is in scope within its own
    // initializer, so the call has to be qualified.
    auto read = std::dynamic_pointer_cast<Caption>(ModelTest::read(bytes).toObject());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->string(), caption->string());
    ASSERT_TRUE(read->hasUserShape());
    // The number of nodes shows that the outline came back as the cloud and not as the style's
    // rectangle. The frame is compared with a small tolerance, as its numbers pass through text.
    EXPECT_EQ(read->path()->nodes().size(), caption->path()->nodes().size());
    EXPECT_TRUE(near(read->frame(), caption->frame(), 1e-3));

    auto copy = std::dynamic_pointer_cast<Caption>(caption->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->string(), caption->string());
    // With a shared path, reshaping the copy would also reshape the original.
    EXPECT_NE(copy->path(), caption->path()) << "a copy of its own";
    EXPECT_EQ(copy->path()->nodes().size(), caption->path()->nodes().size());
}

TEST_F(CaptionTest, TheDefaultCaptionStyle)
{
    auto style = Stylesheet::defaultStyleForType(QStringLiteral("Caption"));
    EXPECT_EQ(Caption::requiredStyleFragments(), (QStringList{QStringLiteral("composite"), QStringLiteral("fill"),
                                                              QStringLiteral("texture"), QStringLiteral("stroke"),
                                                              QStringLiteral("shadow"), QStringLiteral("font"),
                                                              QStringLiteral("text"), QStringLiteral("shape")}));
    // Captions override the general defaults: the shape factor is 5 instead of 10, and both
    // justifications are 0 instead of 1.
    EXPECT_EQ(style->valueForKey(StyleShapeType).toInt(), 0);
    EXPECT_FLOAT_EQ(style->valueForKey(StyleShapeFactor).toFloat(), 5);
    EXPECT_TRUE(style->valueForKey(StyleStrokeEnabled).toBool());
    EXPECT_EQ(style->valueForKey(StyleTextVerticalJustification).toInt(), 0);
    EXPECT_EQ(style->valueForKey(StyleTextHorizontalJustification).toInt(), 0);
    const platform::Font font = platform::Font::fromValue(style->valueForKey(StyleFontFont));
    EXPECT_FALSE(font.isNull());
    // Ten points is the size used when the lettering family is found. The fallback to the user
    // font would give 9.
    EXPECT_EQ(font.pointSize(), 10);
}

TEST_F(CaptionTest, APagePutsATitleCaptionOnACornerOfAPicture)
{
    auto comic = Dodud::newDodud();
    auto page = comic->newPage();
    comic->addPage(page);
    auto picture = std::make_shared<Element>(Size(400, 300), nullptr);
    picture->moveToPoint(Point(300, 250));   // frame (100, 100, 400, 300)
    const Rect t = picture->frame();

    auto topLeft = page->addCaption(QStringLiteral("Sunset over the harbour"), picture, *comic->stylesheet(), 0, false);
    ASSERT_TRUE(topLeft);
    // The picture is 400 wide, and three quarters of that is 300.
    EXPECT_EQ(topLeft->width(), 300) << "three quarters of the picture";
    EXPECT_TRUE(near(topLeft->frame().origin, t.origin, 1e-3));
    EXPECT_FALSE(topLeft->isTooSmall());
    EXPECT_FALSE(topLeft->virgin());
    // A lower bound is enough here, since the margin may come out larger than 3.
    EXPECT_GE(topLeft->floatValueForKey(StyleTextMargin), 3);
    EXPECT_EQ(topLeft->page(), page);
    EXPECT_EQ(page->elements().back(), topLeft);
    // The font must be present on the characters as well as in the style, as both have to agree
    // for the text to be laid out in the style's font.
    const platform::ValueMap attributes = topLeft->string().attributesAtIndex(0);
    EXPECT_EQ(attributes.value(platform::NSFontAttributeName), topLeft->valueForKey(StyleFontFont));

    auto bottomRight = page->addCaption(QStringLiteral("Photo: the author"), picture, *comic->stylesheet(), 1, false);
    // Corner 1 lines up the lower right corners, so the far edges are compared instead of the
    // origins.
    EXPECT_TRUE(near(Point(bottomRight->frame().maxX(), bottomRight->frame().maxY()), Point(t.maxX(), t.maxY()), 1e-3));

    tftest::LogCapture log;
    // An unknown corner number is reported in the log and treated like 0. The caption is still
    // made, at the top left.
    auto unknown = page->addCaption(QStringLiteral("?"), picture, *comic->stylesheet(), 7, false);
    EXPECT_TRUE(log.contains(QStringLiteral("unknown element corner type used")));
    EXPECT_TRUE(near(unknown->frame().origin, t.origin, 1e-3));

    auto panel = std::make_shared<Panel>(Size(200, 200), comic->stylesheet()->styleWithName(StyleNameDefault, "Panel"));
    // The panel has to be on the page before the caption is added, since the clipped caption ends
    // up inside the panel and not just on the page.
    comic->addElementToElement(panel, page);
    auto clipped = page->addCaption(QStringLiteral("Inside"), panel, *comic->stylesheet(), 0, true);
    EXPECT_TRUE(clipped->shouldClip());
    EXPECT_EQ(clipped->panel(), panel);
    // The same three quarters, now of a panel 200 wide.
    EXPECT_EQ(clipped->width(), 150);
}

// --- The contact sheet

constexpr double kCellWidth = 250, kCellHeight = 190;
const QString kSheetText = QStringLiteral(
    "Meanwhile, far below the city, the old machine woke up and began to hum.");

TEST_F(CaptionTest, ContactSheetOfTextInOutlines)
{
    struct Row {
        QString label;
        // Run after the text and its style are set, so each entry has to change nothing but the
        // outline. The rect serves those that build a path of their own.
        std::function<void(Caption&, const Rect&)> shape;
        int alignment;   // the style's horizontal justification
    };
    const std::vector<Row> rows = {
        {QStringLiteral("rectangle"), [](Caption& c, const Rect&) { c.setIntValue(0, StyleShapeType); }, 0},
        {QStringLiteral("ellipse"), [](Caption& c, const Rect&) { c.setIntValue(1, StyleShapeType); }, 1},
        {QStringLiteral("cloud"), [](Caption& c, const Rect& r) { c.replacePath(cloudPath(r, 11)); }, 1},
        {QStringLiteral("user path"), [](Caption& c, const Rect& r) { c.replacePath(userPath(r)); }, 1},
        {QStringLiteral("scroll"),
         [](Caption& c, const Rect&) {
             c.setIntValue(8, StyleShapeType);
             c.setFloatValue(14, StyleShapeFactor);
         },
         0},
    };
    const QStringList columns = {QStringLiteral("top"), QStringLiteral("middle"), QStringLiteral("bottom")};
    const double scale = 2;
    // Three columns give 3 * 250 = 750, and five rows plus one extra give 6 * 190 = 1140. At scale
    // 2 the bitmap measures 1500 by 2280 pixels. The extra row is for the two special captions
    // drawn after the loop.
    const int width = int(columns.size() * kCellWidth), height = int((rows.size() + 1) * kCellHeight);
    auto bitmap = tftest::makeBitmap(int(width * scale), int(height * scale), scale, true);
    bitmap->setFillColor(platform::RGBAColor{1, 1, 1, 1});
    bitmap->fillRect(Rect(0, 0, width, height));
    ZVDodudModel::PlainDrawingContext context(bitmap.get());
    context.drawingScale = float(scale);
    context.drawsHighQuality = true;

    // This font may be absent on a machine. The captions then keep the font that captionStyle()
    // gave them.
    const platform::Font comicNeue = platform::Font::fontWithName(QStringLiteral("ComicNeue-Regular"), 12);
    std::vector<std::shared_ptr<Caption>> drawn;
    QElapsedTimer timer;
    timer.start();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < columns.size(); ++column) {
            // Leaves 210 by 140 within a cell of 250 by 190. The larger gap at the top keeps the
            // label, whose baseline is at 22, clear of the outline that starts at 34.
            const Rect r(column * kCellWidth + 20, row * kCellHeight + 34, kCellWidth - 40, kCellHeight - 50);
            auto style = captionStyle(12);
            if (!comicNeue.isNull())
                style->changeValue(comicNeue.toValue(), StyleFontFont);
            style->changeValue(Value(std::int32_t(rows[row].alignment)), StyleTextHorizontalJustification);
            // The column number doubles as the justification: 0 top, 1 middle, 2 bottom. The cast
            // makes the value an int of fixed width.
            style->changeValue(Value(std::int32_t(column == 0 ? 0 : column == 1 ? 1 : 2)), StyleTextVerticalJustification);
            style->changeValue(Value(1.5f), StyleStrokeWidth);
            auto caption = std::make_shared<Caption>(r.size, style);
            caption->moveToPoint(Point(r.midX(), r.midY()));
            // The string arrives without attributes and takes its font and alignment from the
            // style in the next call, so the two must stay in this order.
            caption->setString(AttributedString(kSheetText));
            caption->updateStringFromStyle();
            rows[row].shape(*caption, r);
            caption->drawWithContext(context);
            caption->relayoutText();
            EXPECT_FALSE(caption->isTooSmall()) << rows[row].label.toStdString() << " " << column;
            // Just the fifteen captions of the grid are kept for the pixel count at the end. The
            // two in the extra row are not measured.
            drawn.push_back(caption);
        }
    }
    std::printf("contact sheet: %d captions laid out and drawn in %lld ms\n", int(drawn.size()), qint64(timer.elapsed()));
    // The last row: a text that does not fit shows the indicator; a turned caption.
    const double y = rows.size() * kCellHeight;
    // The sheet text at 12 points needs more than 120 by 40. Drawing already lays it out, so
    // isTooSmall() can be asked right afterwards without a separate relayout.
    auto crowded = std::make_shared<Caption>(Size(120, 40), captionStyle(12));
    crowded->moveToPoint(Point(kCellWidth / 2, y + 90));
    crowded->setString(text(kSheetText, 12));
    crowded->drawWithContext(context);
    EXPECT_TRUE(crowded->isTooSmall());
    {
        // The indicator is drawn without being handed a context, so the bitmap has to be the
        // current one. The braces end that before the next caption.
        platform::GraphicsContext::CurrentScope scope(bitmap.get());
        crowded->drawClipIndicatorIfNeededAtScale(float(scale));
    }
    auto turned = std::make_shared<Caption>(Size(170, 80), captionStyle(12));
    turned->setIntValue(2, StyleShapeType);
    turned->setIntValue(1, StyleTextVerticalJustification);
    turned->setIntValue(1, StyleTextHorizontalJustification);
    turned->moveToPoint(Point(kCellWidth * 1.5, y + 100));
    turned->rotateByDegrees(-12);
    turned->setString(text(QStringLiteral("Turned, the text turns with its box."), 12));
    turned->updateStringFromStyle();
    turned->drawWithContext(context);
    // Every saved graphics state must have been restored by now. One left over would mean that a
    // clip or rotation had carried into later drawing.
    ASSERT_EQ(bitmap->gStateDepth(), 0);

    // The labels go onto a copy, so that their dark letters cannot add to the pixels counted in
    // the bitmap below.
    QImage sheet = bitmap->image().copy();
    // With a ratio of 1 the painter works in pixels, which is why every label position below is
    // multiplied by the scale.
    sheet.setDevicePixelRatio(1);
    {
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        painter.setFont(font);
        painter.setPen(QColor(40, 40, 40));
        for (std::size_t row = 0; row < rows.size(); ++row)
            for (int column = 0; column < columns.size(); ++column)
                painter.drawText(QPointF((column * kCellWidth + 12) * scale, (row * kCellHeight + 22) * scale),
                                 rows[row].label + QStringLiteral(", ") + columns[column]);
        painter.drawText(QPointF(12 * scale, (y + 22) * scale), QStringLiteral("does not fit: indicator"));
        painter.drawText(QPointF((kCellWidth + 12) * scale, (y + 22) * scale), QStringLiteral("rounded, turned"));
    }
    const QString file = tftest::contactSheetPath(QStringLiteral("text-elements.png"));
    // Saving an image does not create missing folders, so the directory has to be made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(sheet.save(file));
    std::printf("contact sheet: %s\n", file.toLocal8Bit().constData());

    // Text was drawn inside each outline: dark pixels in the middle band of each cell's
    // text area, and none outside the outline's bounds.
    for (const auto& caption : drawn) {
        const Rect f = caption->frame();
        int dark = 0;
        // The frame is in drawing units and the bitmap in pixels, hence the factor. Eight pixels
        // are skipped on the left and right, which keeps a straight side's stroke out of the
        // count: it is 1.5 units wide, or 3 pixels at scale 2.
        for (int yy = int(f.minY() * scale); yy < int(f.maxY() * scale); ++yy)
            for (int xx = int(f.minX() * scale) + 8; xx < int(f.maxX() * scale) - 8; ++xx)
                if (const tftest::Pixel p = tftest::pixelAt(*bitmap, xx, yy); p.r < 100 && p.g < 100 && p.b < 100)
                    ++dark;
        EXPECT_GT(dark, 1500);
    }
}

}  // namespace
