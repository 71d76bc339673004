/*
 * Renders a set of styled elements as a labelled contact sheet and as a PDF page, to catch styles
 * that draw nothing and vector styles that end up as pictures. sheetEntries() describes the cells;
 * each Entry holds a function that builds its element only when a test calls it with a
 * PictureComic, which takes the images that styles refer to by ID. cellCentre() turns an entry's
 * index into its place on the sheet, for drawing and for the pixel check alike. The PDF test keeps
 * only entries marked `vector` and has pdfimages look for pictures in the file.
 */
#include "DrawingTestSupport.h"

#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/MergeWarp/ZVBezierPathMerge.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>

#include <tests/support/Files.h>
#include <tests/support/TestPaths.h>
#include <tests/support/ToolRun.h>

#include <Platform/Graphics/PDFContext.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>

using namespace platform;
using drawingtest::Canvas;
using drawingtest::LineElement;
using drawingtest::PictureComic;
using drawingtest::plainStyle;
using drawingtest::solid;
using drawingtest::twoColours;

namespace {

// An element with another outline than its frame.
class OutlinedElement : public Element {
public:
    using Outline = std::function<std::shared_ptr<ZVBezierPath>(const Rect&)>;
    OutlinedElement(Size size, std::shared_ptr<StyleDef> style, Outline outline)
        : Element(size, std::move(style)), m_outline(std::move(outline))
    {
    }
    std::shared_ptr<Object> copy() const override { return copyElement(*this); }
    // The outline is made from the current frame on each call, so it follows the element when
    // moveToPoint() shifts it after construction. The flag is ignored: both kinds of outline are
    // the same here.
    std::shared_ptr<ZVBezierPath> outlinePathSimple(bool) const override { return m_outline(frame()); }

private:
    Outline m_outline;
};

const Color Ink = Color::colorWithCalibratedRed(0.08, 0.08, 0.12);
const Color Cream = Color::colorWithCalibratedRed(1, 0.96, 0.85);
const Color Sky = Color::colorWithCalibratedRed(0.55, 0.78, 0.95);
const Color Tomato = Color::colorWithCalibratedRed(0.92, 0.3, 0.22);
const Color Sun = Color::colorWithCalibratedRed(1, 0.82, 0.2);

// One cell of the sheet: a name and the element it shows, in a frame of 120 × 80.
struct Entry {
    QString name;
    bool vector;   // nothing in it becomes a picture in PDF
    // Each call builds a new element, so the two tests never share one, and its pictures go into
    // the comic of the calling test.
    std::function<std::shared_ptr<Element>(PictureComic&)> make;
};

enum class Kind { Rect, Oval, Star, Balloon, Line };

// The kind decides only the outline; the frame stays 120 × 80, which cellCentre() and the paint
// check count on.
std::shared_ptr<Element> element(Kind kind, const std::shared_ptr<StyleDef>& style)
{
    const Size size(120, 80);
    switch (kind) {
    case Kind::Rect: return std::make_shared<Element>(size, style);
    case Kind::Oval:
        return std::make_shared<OutlinedElement>(size, style, [](const Rect& r) { return ZVBezierPath::bezierPathWithOvalInRect(r); });
    case Kind::Star:
        return std::make_shared<OutlinedElement>(size, style,
                                                 [](const Rect& r) { return ZVGraphicsKit::bezierPathWithStarInRect(r, 45, 7); });
    case Kind::Balloon:
        // The cloud's circles merged into one outline, as a thought balloon's.
        return std::make_shared<OutlinedElement>(size, style, [](const Rect& r) {
            return ZVGraphicsKit::outlineBezierPaths({ZVGraphicsKit::bezierPathWithCloudInRect(r, 9)});
        });
    case Kind::Line: return std::make_shared<LineElement>(size, style);
    }
    return nullptr;
}

// Returns a new StyleDef on each call, so what one entry changes does not reach another.
std::shared_ptr<StyleDef> inked(const Color& fill, float width = 3)
{
    auto style = plainStyle(fill, Ink, width);
    style->changeIntValue(1, StyleStrokeJoinStyle);
    style->changeIntValue(1, StyleStrokeCapStyle);
    return style;
}

// The element starts with a cream fill and a stroke of width 3, and `styling` then sets only what
// the cell is about. `vector` defaults to true, so an entry whose style needs a picture in PDF has
// to pass false, or the PDF test fails.
Entry shaped(const QString& name, Kind kind, std::function<void(Element&)> styling, bool vector = true)
{
    return {name, vector, [kind, styling](PictureComic&) {
                auto e = element(kind, inked(Cream));
                styling(*e);
                return e;
            }};
}

// The photo in a frame; `tile` > 0 makes it a small tile of that width.
Entry picture(const QString& name, int type, int mode, std::function<void(Element&)> styling = {}, Kind kind = Kind::Rect,
              int tile = 0)
{
    return {name, false, [type, mode, styling, kind, tile](PictureComic& pictures) {
                auto e = element(kind, inked(Cream));
                QImage cat(tftest::sourcePath(QStringLiteral("tests/fixtures/model/chelsea.jpg")));
                if (tile > 0)
                    cat = cat.scaledToWidth(tile, Qt::SmoothTransformation);
                // 72 dots an inch are 72 / 0.0254, about 2834.6 a metre, which rounds to 2835.
                cat.setDotsPerMeterX(2835);   // 72 dpi: a pixel a point
                cat.setDotsPerMeterY(2835);
                // The name carries the tile width, so the small picture (chelsea36.png) and the
                // full one (chelsea0.png) do not share a name.
                e->setValueForKey(Value(pictures.add(cat, QStringLiteral("chelsea%1.png").arg(tile))), StyleFillImageID);
                e->setIntValue(type, StyleFillType);
                e->setIntValue(mode, StyleFillImageMode);
                // The default is an empty function, and calling that would throw
                // std::bad_function_call.
                if (styling)
                    styling(*e);
                return e;
            }};
}

Entry line(const QString& name, int left, int right, std::function<void(Element&)> styling = {})
{
    return {name, true, [left, right, styling](PictureComic&) {
                auto e = element(Kind::Line, inked(Cream, 2));
                e->setBoolValue(false, StyleFillEnabled);
                e->setIntValue(left, StyleStrokeLeftEndPoint);
                e->setIntValue(right, StyleStrokeRightEndPoint);
                if (styling)
                    styling(*e);
                return e;
            }};
}

// A light paper grain: the same every run.
QImage paperGrain()
{
    QImage image(1024, 1024, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Fine grain with faint fibres across.
            const int v = 222 + int(random.bounded(33)) - ((y * 7 + x / 5) % 23 == 0 ? 25 : 0);
            // v lies between 197 and 254: 222 plus at most 32, less 25 on a fibre. So blue, the
            // lowest channel, never drops below 187. A fibre is five pixels wide and comes back
            // every 115 pixels along a row; row 0 has one at x = 0 to 4, row 1 at 80 to 84.
            image.setPixel(x, y, qRgb(v, v - 3, v - 10));
        }
    return image;
}

// Yields 33 entries, 24 of them vector. Their order fixes the layout, as an entry is placed by its
// index alone.
std::vector<Entry> sheetEntries()
{
    std::vector<Entry> entries = {
        shaped("gradient fill", Kind::Rect, [](Element& e) { e.setValueForKey(twoColours(Sky, Cream), StyleFillGradient); }),
        shaped("fill at 50 %", Kind::Oval,
               [](Element& e) {
                   e.setValueForKey(solid(Tomato), StyleFillGradient);
                   e.setFloatValue(0.5f, StyleFillOpacity);
               }),
        shaped("halftone", Kind::Oval,
               [](Element& e) {
                   e.setIntValue(5, StyleFillType);
                   e.setValueForKey(solid(Sun), StyleFillGradient);
                   e.setValueForKey(twoColours(Color::whiteColor(), Color::blackColor()), StyleFillHalftoneGradient);
                   e.setValueForKey(solid(Tomato), StyleFillHalftoneColor);
                   e.setFloatValue(8, StyleFillHalftoneDotSize);
               }),
        picture("picture, fit in a star", 2, 0, {}, Kind::Star),
        picture("picture, fill an oval", 2, 1, {}, Kind::Oval),
        picture("picture, tiled", 2, 4, {}, Kind::Rect, 36),
        picture("colourised", 3, 1, [](Element& e) { e.setValueForKey(solid(Sky), StyleFillGradient); }),
        picture("tinted", 4, 1,
                [](Element& e) {
                    e.setValueForKey(solid(Sun), StyleFillGradient);
                    e.setFloatValue(0.8f, StyleFillImageTintOpacity);
                }),
        picture("lightened", 6, 1, [](Element& e) { e.setValueForKey(solid(Color::colorWithCalibratedWhite(0.45)), StyleFillGradient); }),
        shaped("solid stroke 3", Kind::Rect, [](Element&) {}),
        shaped("dash 101", Kind::Rect, [](Element& e) { e.setIntValue(101, StyleStrokeType); }),
        shaped("dash 102", Kind::Oval, [](Element& e) { e.setIntValue(102, StyleStrokeType); }),
        shaped("3 outlines", Kind::Balloon,
               [](Element& e) {
                   e.setIntValue(3, StyleStrokeOutlineCount);
                   e.setFloatValue(2, StyleStrokeWidth);
                   e.setValueForKey(Tomato.toValue(), StyleStrokeOutlineAltColor);
               }),
        shaped("3 outlines, compact", Kind::Star,
               [](Element& e) {
                   e.setIntValue(3, StyleStrokeOutlineCount);
                   e.setFloatValue(8, StyleStrokeWidth);
                   e.setBoolValue(true, StyleStrokeOutlineCompact);
                   e.setValueForKey(Sun.toValue(), StyleStrokeOutlineAltColor);
               }),
    };
    // Brush types 201 to 208; odd ones go round the balloon outline and even ones round the oval,
    // so the brushes are seen on joined arcs and on a smooth curve.
    for (int brush = 1; brush <= 8; ++brush)
        entries.push_back(shaped(QStringLiteral("brush %1").arg(200 + brush), brush % 2 ? Kind::Balloon : Kind::Oval,
                                 [brush](Element& e) {
                                     e.setIntValue(200 + brush, StyleStrokeType);
                                     e.setFloatValue(6, StyleStrokeWidth);
                                 }));
    // Returns a styling function for a given blur, so the same offset and opacity serve three
    // entries. Without blur the shadow must stay vector in PDF; the two blurred ones are passed
    // with `vector` false.
    const auto shadow = [](float blur) {
        return [blur](Element& e) {
            e.setBoolValue(true, StyleShadowEnabled);
            e.setFloatValue(5, StyleShadowXOffset);
            e.setFloatValue(-5, StyleShadowYOffset);
            e.setFloatValue(blur, StyleShadowBlurRadius);
            e.setFloatValue(0.6f, StyleShadowOpacity);
        };
    };
    entries.push_back(shaped("sharp shadow", Kind::Rect, shadow(0)));
    entries.push_back(shaped("soft shadow", Kind::Balloon, shadow(6), false));
    entries.push_back(shaped("brush + shadow", Kind::Oval,
                             [shadow](Element& e) {
                                 shadow(4)(e);
                                 e.setIntValue(203, StyleStrokeType);
                                 e.setFloatValue(6, StyleStrokeWidth);
                             },
                             false));
    // Half opacity over a fill and a wide stroke, still marked vector, so the PDF has to express
    // it without a picture.
    entries.push_back(shaped("opacity 50 %", Kind::Star,
                             [](Element& e) {
                                 e.setFloatValue(0.5f, StyleCompositeOpacity);
                                 e.setFloatValue(6, StyleStrokeWidth);
                             }));
    // shaped() ignores the PictureComic it is given, and the texture needs it to obtain an image
    // ID, so this entry is written out.
    entries.push_back({"texture (multiply)", false, [](PictureComic& pictures) {
                           auto e = element(Kind::Balloon, inked(Cream));
                           e->setValueForKey(Value(pictures.add(paperGrain(), QStringLiteral("grain.png"))), StyleTextureImageID);
                           e->setBoolValue(true, StyleTextureEnabled);
                           e->setIntValue(1, StyleTextureBlendMode);
                           return e;
                       }});
    // These four pairs go through end point types 1 to 8 once each.
    entries.push_back(line("1 triangle, 7 reversed", 1, 7));
    entries.push_back(line("2 open arrow, 3 notched", 2, 3));
    entries.push_back(line("4 circle, 5 diamond", 4, 5));
    entries.push_back(line("6 square, 8 bar", 6, 8));
    entries.push_back(line("dashed line, arrows", 3, 1, [](Element& e) { e.setIntValue(101, StyleStrokeType); }));
    entries.push_back(line("brush line, arrows", 1, 3, [](Element& e) {
        e.setIntValue(205, StyleStrokeType);
        e.setFloatValue(5, StyleStrokeWidth);
    }));
    return entries;
}

constexpr int kColumns = 6;
constexpr double kCellWidth = 170, kCellHeight = 140;

// The element's frame in its cell: 120 × 80, below the label.
Point cellCentre(std::size_t index)
{
    // Rows fill from the left, six to a row. Index 7 gives column 1, row 1 and so x = 170 + 85 =
    // 255, y = 140 + 80 = 220; the frame then spans 195 to 315 by 180 to 260, inside the cell from
    // 170 to 340 by 140 to 280.
    const int column = int(index) % kColumns, row = int(index) / kColumns;
    return Point(column * kCellWidth + kCellWidth / 2, row * kCellHeight + 30 + 40 + 10);
}

class DrawingOutputTest : public modeltest::ModelTest {};

}  // namespace

TEST_F(DrawingOutputTest, ContactSheetOfFillsStrokesBrushesShadowsAndEndPoints)
{
    PictureComic pictures;
    const std::vector<Entry> entries = sheetEntries();
    // Rounds up: 33 entries give (33 + 5) / 6 = 6 rows, the last one half full.
    const int rows = int(entries.size() + kColumns - 1) / kColumns;
    const double scale = 2;
    Canvas canvas(int(kColumns * kCellWidth), int(rows * kCellHeight), scale);
    // The sheet starts out white because the paint check below counts pixels that are no longer
    // white.
    canvas.bitmap().setFillColor(RGBAColor{1, 1, 1, 1});
    canvas.bitmap().fillRect(Rect(0, 0, kColumns * kCellWidth, rows * kCellHeight));
    auto page = std::make_shared<Page>(Size(kColumns * kCellWidth, rows * kCellHeight), inked(Cream));

    std::vector<std::shared_ptr<Element>> drawn;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::shared_ptr<Element> e = entries[i].make(pictures);
        e->moveToPoint(cellCentre(i));
        e->setPage(page);
        e->drawWithContext(canvas.context());
        drawn.push_back(e);
    }
    // A saved state left open by one element could carry its clip or transform into the cells
    // drawn after it.
    ASSERT_EQ(canvas.bitmap().gStateDepth(), 0);

    // The labels go on a deep copy; the canvas stays as the elements left it, so text cannot count
    // as their paint.
    QImage sheet = canvas.bitmap().image().copy();
    sheet.setDevicePixelRatio(1);   // labels placed in device pixels
    {
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(40, 40, 40));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(22);
        painter.setFont(font);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const int column = int(i) % kColumns, row = int(i) / kColumns;
            painter.drawText(QPointF((column * kCellWidth + 12) * scale, (row * kCellHeight + 22) * scale), entries[i].name);
        }
    }
    const QString file = tftest::contactSheetPath(QStringLiteral("element-styles.png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(sheet.save(file));

    // Every element left paint inside its cell's frame area.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Point c = cellCentre(i);
        int painted = 0;
        // Every second device pixel in both directions is sampled, 120 × 80 = 9600 per cell.
        // Near-white, 250 and above in all channels, counts as bare; the cream fill still counts
        // as paint through its blue of about 217.
        for (int y = int((c.y - 40) * scale); y < int((c.y + 40) * scale); y += 2)
            for (int x = int((c.x - 60) * scale); x < int((c.x + 60) * scale); x += 2)
                if (const tftest::Pixel p = canvas.pixel(x, y); p.r < 250 || p.g < 250 || p.b < 250)
                    ++painted;
        EXPECT_GT(painted, 100) << entries[i].name.toStdString();
    }
    std::printf("contact sheet: %s\n", file.toLocal8Bit().constData());
}

TEST_F(DrawingOutputTest, PDFOutputOfVectorStylesHoldsNoPictures)
{
    if (tftest::installedTool(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "pdfimages is not installed";
    PictureComic pictures;
    std::vector<Entry> vector;
    for (Entry& e : sheetEntries())
        if (e.vector)
            vector.push_back(std::move(e));
    // Cells are numbered anew without the left-out entries: 24 entries fill four rows.
    const int rows = int(vector.size() + kColumns - 1) / kColumns;
    const Rect box(0, 0, kColumns * kCellWidth, rows * kCellHeight);
    // Beside the contact sheet, to be looked at.
    const QString path = QFileInfo(tftest::contactSheetPath(QStringLiteral("element-styles.png"))).absolutePath() + QStringLiteral("/element-styles.pdf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    Error error;
    std::unique_ptr<PDFContext> pdf = PDFContext::createForFile(path, box, true, &error);
    ASSERT_TRUE(pdf) << error.localizedDescription().toStdString();
    pdf->beginPage();
    ZVDodudModel::PlainDrawingContext context(pdf.get());
    context.printing = true;
    context.drawsHighQuality = true;
    for (std::size_t i = 0; i < vector.size(); ++i) {
        std::shared_ptr<Element> e = vector[i].make(pictures);
        e->moveToPoint(cellCentre(i));
        e->drawWithContext(context);
    }
    // The page is ended and the file closed before the tools below read it from disk.
    pdf->endPage();
    ASSERT_TRUE(pdf->close(&error)) << error.localizedDescription().toStdString();

    QByteArray listing;
    ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}), &listing));
    // pdfimages -list prints two header lines, the titles and a rule, then one line per picture,
    // so a single picture would make three. trimmed() removes the last line break, which would
    // otherwise add an empty entry.
    const QList<QByteArray> lines = listing.trimmed().split('\n');
    EXPECT_EQ(lines.size(), 2) << "only the listing's header:\n" << listing.toStdString();
    // pdfinfo is optional: without it the result is empty and the page count goes unchecked.
    if (const std::optional<tftest::ToolResult> info = tftest::runInstalledTool(QStringLiteral("pdfinfo"), {path})) {
        EXPECT_TRUE(info->output.contains("Pages:           1")) << info->output.toStdString();
    }
}
