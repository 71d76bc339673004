/*
 * Sets up the canvases, styles, line ends and pictures that the drawing tests share. A test makes
 * an element from a style, draws it through Canvas::context() and reads the pixels back from the
 * bitmap under that context. Pictures take a longer way: halves() paints an image,
 * PictureComic::add() saves it and has the store track the file, and the handle it returns goes
 * into a style value.
 */
#include "DrawingTestSupport.h"

#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <QPainter>

using namespace platform;

namespace drawingtest {

// The bitmap is declared before the context, so it exists when the context takes its raw pointer.
// 120 points at scale 2 make 240 device pixels.
Canvas::Canvas(int w, int h, double scale)
    : m_bitmap(tftest::makeBitmap(int(w * scale), int(h * scale), scale, true)), m_context(m_bitmap.get())
{
    m_context.drawingScale = float(scale);
}

// The far edges are left out, so (0, 0, 100, 100) counts 100 × 100 pixels; an empty range gives 0.
int Canvas::paintedPixels(int x0, int y0, int x1, int y1) const
{
    int painted = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (alpha(x, y) > 0)
                ++painted;
    return painted;
}

Value solid(const Color& color)
{
    return Value(ZVGradient::gradientWithSingleColor(color));
}

Value twoColours(const Color& a, const Color& b)
{
    return Value(ZVGradient::gradientWithStartingColor(a, b));
}

std::shared_ptr<StyleDef> plainStyle(const Color& fill, const Color& stroke, float strokeWidth)
{
    auto style = Stylesheet::defaultStyleForType(QStringLiteral("Shape"));
    style->changeValue(solid(fill), StyleFillGradient);
    style->changeIntValue(1, StyleFillType);
    style->changeValue(stroke.toValue(), StyleStrokeColor);
    style->changeFloatValue(strokeWidth, StyleStrokeWidth);
    style->changeBoolValue(false, StyleShadowEnabled);
    // Set although the shadow is off: a test that only turns it on gets a sharp, opaque one.
    style->changeFloatValue(0, StyleShadowBlurRadius);
    style->changeFloatValue(1, StyleShadowOpacity);
    return style;
}

std::shared_ptr<ZVBezierPath> LineElement::outlinePathSimple(bool) const
{
    auto path = ZVBezierPath::bezierPath();
    const Rect f = frame();
    path->moveToPoint(Point(f.minX(), f.midY()));
    path->lineToPoint(Point(f.maxX(), f.midY()));
    return path;
}

namespace {

std::shared_ptr<ZVBezierPath> placed(std::int32_t type, Point end, double degrees)
{
    std::shared_ptr<ZVBezierPath> shape = Element::bezierPathForEndpointType(type);
    ZVAffineTransform t;
    // Turning or scaling after the move would act on `end` too and carry the shape away from the
    // line's end.
    t.translateXBy(end.x, end.y);
    t.rotateByDegrees(float(degrees));
    t.scaleBy(4);
    shape->transformUsingAffineTransform(t);
    return shape;
}

}  // namespace

std::shared_ptr<ZVBezierPath> LineElement::leftEndPointPathOfType(std::int32_t type) const
{
    return placed(type, Point(frame().minX(), frame().midY()), 0);
}

// The half turn makes a shape that points left at the left end point right here.
std::shared_ptr<ZVBezierPath> LineElement::rightEndPointPathOfType(std::int32_t type) const
{
    return placed(type, Point(frame().maxX(), frame().midY()), 180);
}

// `folder` is declared first and so destroyed last, after this object has let go of the store and
// the comic.
PictureComic::PictureComic()
{
    comic = Dodud::newDodud();
    store = std::make_shared<ImageManager>(comic);
    comic->setImageManager(store);
    EXPECT_TRUE(store->setWorkingImageDir(folder.filePath(QStringLiteral("Images"))));
}

// The suffix of `name` picks the file format. A failed step is reported, but the handle is still
// returned, perhaps null.
std::shared_ptr<ImageHandle> PictureComic::add(const QImage& image, const QString& name)
{
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    platform::Error error;
    std::shared_ptr<ImageHandle> handle = store->trackImageAtLocation(path, &error);
    EXPECT_TRUE(handle) << error.localizedDescription().toStdString();
    return handle;
}

QImage halves(int w, int h, QColor left, QColor right, QColor top)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // 72 dpi: one pixel per point, also for tiles.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    QPainter painter(&image);
    painter.fillRect(0, 0, w / 2, h, left);
    // Takes the odd column: a width of 5 gives 2 left and 3 right.
    painter.fillRect(w / 2, 0, w - w / 2, h, right);
    painter.fillRect(0, 0, w, 1, top);
    return image;
}

}  // namespace drawingtest
