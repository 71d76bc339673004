// Custom-drawn views: what the widget shows is, pixel for pixel, what the same drawing
// makes in a bitmap context of the view's device pixels, at device pixel ratios 1 and 2,
// in y-up and y-down views; and the views' coordinate conversions.

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/UI/Views/View.h>

#include <tests/support/Screenshots.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

using namespace platform;

namespace {

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// A small page of chrome: paper, a frame, a filled disc, a translucent band and an
// antialiased diagonal; a marker square at the origin shows which way y runs.
void drawTestScene(GraphicsContext& c, const Rect& bounds)
{
    c.setFillColor({0.97, 0.95, 0.90, 1});
    c.fillRect(bounds);
    c.setStrokeColor({0.2, 0.2, 0.25, 1});
    c.setLineWidth(2);
    c.strokeRect(bounds.insetBy(4, 4));
    c.setFillColor({0.85, 0.15, 0.1, 1});
    c.fillRect(Rect(0, 0, 12, 12));
    c.setFillColor({0.1, 0.35, 0.8, 1});
    c.fillPath(Path::ellipse(Rect(30, 14, 44, 30)));
    c.setFillColor({0.1, 0.7, 0.3, 0.5});
    c.fillRect(Rect(20, 24, 90, 10));
    Path diagonal;
    diagonal.moveTo(Point(8, 50));
    diagonal.lineTo(Point(112, 6));
    c.setLineWidth(1.5);
    c.strokePath(diagonal);
}

class SceneView : public View {
public:
    explicit SceneView(bool flipped) : m_flipped(flipped) {}
    bool isFlipped() const override { return m_flipped; }
    bool isOpaque() const override { return true; }
    void drawRect(const Rect&) override { drawTestScene(*GraphicsContext::current(), bounds()); }

private:
    bool m_flipped;
};

QImage drawnDirectly(int width, int height, double ratio, bool flipped)
{
    auto bitmap = BitmapContext::create(int(width * ratio), int(height * ratio), ratio, flipped);
    drawTestScene(*bitmap, Rect(0, 0, width, height));
    return bitmap->image().copy();
}

int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int count = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            count += x.pixel(col, row) != y.pixel(col, row) ? 1 : 0;
    return count;
}

struct RatioCase {
    const char* screen;
    double ratio;
    bool flipped;
};

class ViewPixels : public testing::TestWithParam<RatioCase> {};

TEST_P(ViewPixels, ShowTheSamePixelsAsTheDrawingInABitmap)
{
    const RatioCase& param = GetParam();
    QScreen* screen = screenNamed(QString::fromLatin1(param.screen));
    if (!screen)
        GTEST_SKIP() << "no screen " << param.screen << " (the test main's offscreen screens are not in use)";
    ASSERT_DOUBLE_EQ(screen->devicePixelRatio(), param.ratio);
    SceneView view(param.flipped);
    view.setScreen(screen);
    view.resize(120, 56);
    const QImage shown = view.grab().toImage();
    EXPECT_DOUBLE_EQ(view.backingScaleFactor(), param.ratio);
    ASSERT_EQ(shown.size(), QSize(int(120 * param.ratio), int(56 * param.ratio)));
    EXPECT_EQ(differingPixels(shown, drawnDirectly(120, 56, param.ratio, param.flipped)), 0);
    // The marker at the origin: bottom left with y up, top left with y down.
    const int edge = int(3 * param.ratio);
    const QPoint marker = param.flipped ? QPoint(edge, edge) : QPoint(edge, shown.height() - 1 - edge);
    const QColor markerColour(shown.pixel(marker));
    EXPECT_GT(markerColour.red(), 200) << marker.x() << "," << marker.y();
    EXPECT_LT(markerColour.green(), 60) << marker.x() << "," << marker.y();

    if (param.ratio == 2 && !param.flipped)
        tftest::saveScreenshot(shown, QStringLiteral("ui-custom-drawn-view@2x"));
}

INSTANTIATE_TEST_SUITE_P(Ratios, ViewPixels,
                         testing::Values(RatioCase{"Display1", 1, false}, RatioCase{"Display1", 1, true},
                                         RatioCase{"Display2", 2, false}, RatioCase{"Display2", 2, true}),
                         [](const auto& info) {
                             return std::string(info.param.ratio == 2 ? "Ratio2" : "Ratio1")
                                    + (info.param.flipped ? "Flipped" : "YUp");
                         });

TEST(ViewPixels, RepaintOfAPartKeepsTheRest)
{
    // Only the dirty part is drawn again; what was drawn before stays in the bitmap.
    struct CountingView : View {
        int draws = 0;
        Rect lastDirty;
        bool isOpaque() const override { return true; }
        void drawRect(const Rect& dirty) override
        {
            ++draws;
            lastDirty = dirty;
            drawTestScene(*GraphicsContext::current(), bounds());
        }
    } view;
    view.resize(120, 56);
    const QImage first = view.grab().toImage();
    const int drawsBefore = view.draws;
    view.grab(QRect(10, 6, 20, 10));
    EXPECT_EQ(view.draws, drawsBefore + 1);
    EXPECT_EQ(view.lastDirty, Rect(10, 56 - 6 - 10, 20, 10));   // y up: from the bottom
    ASSERT_NE(view.backingContext(), nullptr);
    // Outside the dirty part nothing was touched; inside, cairo antialiases a clipped
    // stroke a few units differently, which no one can see.
    const QImage after = view.backingContext()->image();
    const QRect dirty(10, 6, 20, 10);
    for (int row = 0; row < after.height(); ++row)
        for (int col = 0; col < after.width(); ++col) {
            const QRgb a = after.pixel(col, row), b = first.pixel(col, row);
            if (!dirty.contains(col, row))
                ASSERT_EQ(a, b) << col << "," << row;
            else
                ASSERT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 30)
                    << col << "," << row;
        }
}

TEST(ViewGeometry, ConvertsBetweenWidgetWindowAndViewCoordinates)
{
    QWidget window;
    window.resize(200, 120);
    struct FlippableView : View {
        bool flipped = false;
        bool isFlipped() const override { return flipped; }
    };
    auto* view = new FlippableView;
    view->setParent(&window);
    view->setGeometry(10, 20, 100, 50);

    EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 50));
    EXPECT_EQ(view->convertPointFromWidget(QPointF(5, 10)), Point(5, 40));
    EXPECT_EQ(view->convertPointToWidget(Point(5, 40)), QPointF(5, 10));
    EXPECT_EQ(view->convertRectFromWidget(QRectF(0, 0, 10, 5)), Rect(0, 45, 10, 5));
    // Window coordinates (y down from the window's top left) into the view.
    EXPECT_EQ(view->convertPointFromView(Point(15, 30), nullptr), Point(5, 40));
    EXPECT_EQ(view->convertPointToView(Point(5, 40), nullptr), Point(15, 30));

    view->flipped = true;
    EXPECT_EQ(view->convertPointFromView(Point(15, 30), nullptr), Point(5, 10));
    EXPECT_EQ(view->convertRectFromWidget(QRectF(0, 0, 10, 5)), Rect(0, 0, 10, 5));

    // From one view into another through their own coordinates.
    auto* other = new FlippableView;
    other->setParent(&window);
    other->setGeometry(110, 20, 50, 50);
    EXPECT_EQ(other->convertPointFromView(Point(95, 10), view), Point(-5, 40));
}

}  // namespace
