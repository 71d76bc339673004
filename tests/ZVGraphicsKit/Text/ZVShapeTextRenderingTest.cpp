// Text laid out inside an ellipse and inside a cloud-like outline, drawn as a balloon
// draws it: into a PNG (kept in the test's temporary folder for a person to look at)
// and into PDF, which stays vector and keeps the text as text.

#include <tests/support/Pixels.h>
#include <tests/support/ToolRun.h>
#include <tests/support/Files.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/PDFContext.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextColorReader.h>
#include <Platform/Text/TextStorage.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Text/ZVShapeTextContainer.h>
#include <ZVGraphicsKit/Text/ZVVerticalLayoutManager.h>

#include <QDir>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using namespace platform;
using tftest::Pixel;
using tftest::pixelAt;

namespace {

// Lays one fixed sentence out in each outline, paints the same layout into a bitmap and a PDF
// page, and checks both results. layOut builds the text objects and records the laid-out glyph
// range; draw then needs only that bundle and a graphics context, so the two outputs share one
// layout. The bitmap is checked pixel by pixel for blue ink, and the PDF by running command-line
// tools on the closed file. The text colour is stored as a string, so a colour reader must be
// installed before drawing, which the fixture does around each test.
const QString kWords = QStringLiteral(
    "Did you hear that? Something is moving in the attic, and it sounds a lot bigger than a cat!");

// A cloud: bumps bulging out of an ellipse, one closed subpath.
std::shared_ptr<ZVBezierPath> cloud(Rect frame, int bumps)
{
    auto path = ZVBezierPath::bezierPath();
    // The radii are smaller than the frame's half sizes to leave room for the bumps. For a 240 by
    // 170 frame, rx is 105.6 and ry is 71.4.
    const double cx = frame.midX(), cy = frame.midY(), rx = frame.size.width / 2 * 0.88, ry = frame.size.height / 2 * 0.84;
    auto at = [&](double angle, double scale) { return Point(cx + rx * scale * std::cos(angle), cy + ry * scale * std::sin(angle)); };
    const double step = 2 * M_PI / bumps;
    path->moveToPoint(at(0, 1));
    for (int i = 0; i < bumps; ++i) {
        const double a0 = i * step, a1 = (i + 1) * step;
        // Neighbouring bumps meet at scale 1, forming inward cusps. The control points sit at 1.22
        // but the curve does not reach them: with 9 bumps it peaks near 1.12, so 105.6 grows to
        // about 119, inside the half width of 120.
        path->curveToPoint(at(a1, 1), at(a0 + step * 0.15, 1.22), at(a1 - step * 0.15, 1.22));
    }
    path->closePath();
    return path;
}

// Holds the text objects together for as long as the balloon is drawn. The glyph range is a
// snapshot from layout time, so changing the text, outline or margin afterwards means asking for
// it again.
struct Balloon {
    std::shared_ptr<ZVBezierPath> outline;
    std::shared_ptr<TextStorage> storage;
    std::shared_ptr<ZVVerticalLayoutManager> layoutManager;
    std::shared_ptr<ZVShapeTextContainer> container;
    Range glyphs;
};

Balloon layOut(std::shared_ptr<ZVBezierPath> outline)
{
    Balloon b;
    b.outline = std::move(outline);
    ParagraphStyle centred;
    centred.alignment = NSCenterTextAlignment;
    b.storage = std::make_shared<TextStorage>(
        kWords, ValueMap{{NSFontAttributeName, Font::fontWithName(QStringLiteral("ComicNeue-Regular"), 13).toValue()},
                         {NSForegroundColorAttributeName, Value(QStringLiteral("blue"))},
                         {NSParagraphStyleAttributeName, centred.toValue()}});
    b.layoutManager = std::make_shared<ZVVerticalLayoutManager>();
    // The huge size is only a starting value: setting the shape below replaces it with the
    // outline's far corner.
    b.container = std::make_shared<ZVShapeTextContainer>(Size(FLT_MAX, FLT_MAX));
    b.layoutManager->addTextContainer(b.container);
    b.storage->addLayoutManager(b.layoutManager);
    b.container->setShape(b.outline);
    b.container->setMargin(5);
    b.layoutManager->setJustification(1);
    // Asked for last, once shape, margin and justification are set, so that the range reflects all
    // of them.
    b.glyphs = b.layoutManager->glyphRangeForTextContainer(b.container.get());
    return b;
}

// As a balloon draws: its outline, then its text clipped to the outline.
void draw(GraphicsContext& context, Balloon& b)
{
    const Path& outline = *b.outline->quartzPath();
    context.setFillColor(RGBAColor::white());
    context.fillPath(outline);
    context.setStrokeColor(RGBAColor::black());
    context.setLineWidth(1.5);
    context.strokePath(outline);
    // The clip is confined to the text. It comes after the stroke because clipping to the outline
    // would cut off the outer half of the 1.5-point line.
    context.saveGState();
    context.clipToPath(outline);
    // The layout manager's draw calls take no context, so the target has to be made current first.
    GraphicsContext::CurrentScope scope(&context);
    b.layoutManager->drawBackgroundForGlyphRange(b.glyphs, Point());
    b.layoutManager->drawGlyphsForGlyphRange(b.glyphs, Point());
    context.restoreGState();
}

class ShapeTextRendering : public testing::Test {
protected:
    void SetUp() override
    {
        setTextColorReader([](const Value& v) -> std::optional<RGBAColor> {
            if (v.toString() == QStringLiteral("blue"))
                return RGBAColor(0, 0, 1, 1);
            return std::nullopt;
        });
    }
    // The reader is shared state outside the fixture, so it is removed to keep it from affecting
    // other tests.
    void TearDown() override { setTextColorReader(nullptr); }
};

}  // namespace

TEST_F(ShapeTextRendering, BalloonsInBitmapsAndPDF)
{
    struct Case {
        const char* name;
        std::shared_ptr<ZVBezierPath> outline;
    };
    const Case cases[] = {
        {"ellipse", ZVBezierPath::bezierPathWithOvalInRect(Rect(0, 0, 230, 150))},
        {"cloud", cloud(Rect(0, 0, 240, 170), 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Balloon b = layOut(c.outline);
        // All the words fit, centred in the outline (which starts at the container's
        // origin, so its middle is the container's).
        EXPECT_EQ(b.glyphs, Range(0, std::uint64_t(kWords.size())));
        const Rect used = b.layoutManager->usedRectForTextContainer(b.container.get());
        EXPECT_NEAR(used.midY(), b.outline->bounds().maxY() / 2, 1.5);

        const double scale = 2;
        // The negative inset enlarges the bounds by 4 points on each side. For the 230 by 150
        // ellipse the far corner becomes (234, 154), giving a bitmap of 468 by 308 pixels at scale
        // 2.
        const Rect bounds = b.outline->bounds().insetBy(-4, -4);
        auto bitmap = tftest::makeBitmap(int(bounds.maxX() * scale), int(bounds.maxY() * scale), scale, true);
        draw(*bitmap, b);
        // Kept after the run (outside the source tree) for a person to look at.
        const QString folder = QDir::temp().filePath(QStringLiteral("toonfold-textinshape"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString png = QDir(folder).filePath(QStringLiteral("text-in-%1.png").arg(QString::fromUtf8(c.name)));
        ASSERT_TRUE(bitmap->image().save(png));
        std::cout << "[ picture  ] " << png.toStdString() << std::endl;

        // Blue ink, and none of it more than a point outside the outline.
        const QImage image = bitmap->image();
        int blue = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const Pixel p = pixelAt(image, x, y);
                // Picks out mostly blue pixels: white has too much red and black too little blue.
                // An edge pixel with 70% blue over white has red near 76 and counts; at 50% red is
                // near 128 and it is skipped.
                if (!(p.b > 150 && p.r < 100))
                    continue;
                ++blue;
                // Converts the pixel's centre back to outline coordinates, so pixel 100 maps to
                // 50.25.
                const Point at((x + 0.5) / scale, (y + 0.5) / scale);
                bool near = false;
                // Tries the point and its eight neighbours one point away, stopping at the first
                // that lies inside.
                for (double dx = -1; dx <= 1 && !near; dx += 1)
                    for (double dy = -1; dy <= 1 && !near; dy += 1)
                        near = b.outline->containsPoint(Point(at.x + dx, at.y + dy));
                outside += near ? 0 : 1;
            }
        }
        EXPECT_GT(blue, 500);
        EXPECT_EQ(outside, 0);

        const QString pdfPath = tftest::temporaryPath(QStringLiteral("text-in-%1.pdf").arg(QString::fromUtf8(c.name)));
        auto pdf = PDFContext::createForFile(pdfPath, Rect(0, 0, bounds.maxX(), bounds.maxY()), true);
        ASSERT_TRUE(pdf);
        pdf->beginPage();
        draw(*pdf, b);
        pdf->endPage();
        // The file must be finished before the tools below read it.
        ASSERT_TRUE(pdf->close());
        QByteArray out;
        ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfPath}), &out));
        // The tool's listing starts with a title row and a dashed row, so exactly two lines means
        // the page holds no images.
        EXPECT_EQ(out.trimmed().split('\n').size(), 2) << out.toStdString();
        // Vector, and the text stays text in its embedded font.
        ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("pdffonts"), {pdfPath}), &out));
        // Skips the title and dashed rows, leaving one row per font.
        const QList<QByteArray> fonts = out.trimmed().split('\n').mid(2);
        EXPECT_FALSE(fonts.isEmpty()) << out.toStdString();
        // The search hits the space before the column title, so adding one gives the column's
        // offset, which is then used to read the same column in each font row.
        const qsizetype embedded = out.indexOf(" emb ") + 1;
        for (const QByteArray& font : fonts)
            EXPECT_EQ(font.mid(embedded, 3), "yes") << out.toStdString();
    }
}
