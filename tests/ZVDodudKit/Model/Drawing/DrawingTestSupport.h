#pragma once

// What the drawing tests share: a page-like canvas (a flipped bitmap, y down from the
// top-left, one pixel per point unless scaled) with a plain drawing context over it,
// elements with a full style of plain colours, line elements with end points, and a
// comic whose picture store holds pictures made by the test.

#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Drawing/PlainDrawingContext.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>

#include <tests/support/Pixels.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/Color.h>

#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace drawingtest {

// A flipped bitmap of w × h points at the scale, and a drawing context over it.
class Canvas {
public:
    Canvas(int w, int h, double scale = 1);
    platform::BitmapContext& bitmap() const { return *m_bitmap; }
    ZVDodudModel::PlainDrawingContext& context() { return m_context; }
    // The premultiplied pixel at a device pixel (from the top-left).
    tftest::Pixel pixel(int x, int y) const { return tftest::pixelAt(*m_bitmap, x, y); }
    int alpha(int x, int y) const { return pixel(x, y).a; }
    // How many device pixels in the rect (device pixels) are not transparent.
    int paintedPixels(int x0, int y0, int x1, int y1) const;

private:
    std::unique_ptr<platform::BitmapContext> m_bitmap;
    ZVDodudModel::PlainDrawingContext m_context;
};

// A style with every fragment of the drawing: a solid fill, a stroke, no shadow, no
// texture, opacity 1.
std::shared_ptr<StyleDef> plainStyle(const platform::Color& fill, const platform::Color& stroke, float strokeWidth);

// A gradient of one colour, as a style value.
platform::Value solid(const platform::Color& color);
platform::Value twoColours(const platform::Color& a, const platform::Color& b);

// A horizontal line through the middle of its frame, with the end point shapes of the
// table four times their size at its two ends, pointing outwards.
class LineElement : public Element {
public:
    using Element::Element;
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    std::shared_ptr<ZVBezierPath> outlinePathSimple(bool) const override;
    bool hasEndpoints() const override { return true; }
    std::shared_ptr<ZVBezierPath> leftEndPointPathOfType(std::int32_t type) const override;
    std::shared_ptr<ZVBezierPath> rightEndPointPathOfType(std::int32_t type) const override;
};

// An element whose outline builds are counted.
class CountingElement : public Element {
public:
    using Element::Element;
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    std::shared_ptr<ZVBezierPath> outlinePathSimple(bool simple) const override
    {
        ++builds;
        return Element::outlinePathSimple(simple);
    }
    mutable int builds = 0;
};

// A comic whose picture store works in a folder of its own.
class PictureComic {
public:
    PictureComic();
    // A picture file made from the image, taken into the store.
    std::shared_ptr<ImageHandle> add(const QImage& image, const QString& name);

    QTemporaryDir folder;
    std::shared_ptr<Dodud> comic;
    std::shared_ptr<ImageManager> store;
};

// w × h: the left half `left`, the right half `right`, the top row `top`.
QImage halves(int w, int h, QColor left, QColor right, QColor top);

}  // namespace drawingtest
