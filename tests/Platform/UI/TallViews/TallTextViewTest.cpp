// A text view far taller than the largest bitmap (a 300-page script, some 250 000
// points): it is backed only where it is visible, so its last page is drawn at ratios
// 1 and 2, its height follows its laid-out text, and a repaint after typing draws only
// the glyphs of the dirty part.

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/UI/Scrolling/ScrollView.h>
#include <Platform/UI/Text/TextView.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Counts the glyphs it is asked to draw.
class CountingLayoutManager : public LayoutManager {
public:
    void drawGlyphsForGlyphRange(Range glyphRange, Point origin) override
    {
        drawn += glyphRange.length;
        LayoutManager::drawGlyphsForGlyphRange(glyphRange, origin);
    }
    std::uint64_t drawn = 0;
};

QString script300Pages()
{
    QString text;
    for (int page = 1; page <= 300; ++page) {
        text += QStringLiteral("PAGE %1\n").arg(page);
        for (int line = 0; line < 60; ++line)
            text += QStringLiteral("JOHN: Line %1 of page %2, and the rain keeps falling.\n").arg(line).arg(page);
    }
    return text + QStringLiteral("THE END");
}

QScreen* screenOfRatio(double ratio)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio)
            return screen;
    return nullptr;
}

struct TallView {
    explicit TallView(double ratio)
    {
        window.resize(800, 1000);
        if (QScreen* screen = screenOfRatio(ratio)) {
            window.setScreen(screen);
            window.move(screen->geometry().topLeft() + QPoint(10, 10));
        }
        scroll = new ScrollView(&window);
        scroll->setGeometry(0, 0, 800, 1000);
        view = new TextView();
        view->resize(780, 100);
        layout = std::make_shared<CountingLayoutManager>();
        view->replaceLayoutManager(layout);
        view->setTypingAttributes({{NSFontAttributeName, Font::fontWithName(QStringLiteral("DejaVuSans"), 12).toValue()}});
        scroll->setDocumentView(view);
        view->setVerticallyResizable(true);
        view->setString(script300Pages());
        window.show();
        QCoreApplication::processEvents();
    }
    // The dark pixels of the view's bitmap.
    int inkedPixels() const
    {
        const QImage pixels = view->backingContext()->image();
        int inked = 0;
        for (int y = 0; y < pixels.height(); y += 2)
            for (int x = 0; x < pixels.width(); x += 2)
                inked += qGray(pixels.pixel(x, y)) < 100 && qAlpha(pixels.pixel(x, y)) > 200;
        return inked;
    }

    QWidget window;
    ScrollView* scroll = nullptr;
    TextView* view = nullptr;
    std::shared_ptr<CountingLayoutManager> layout;
};

}  // namespace

TEST(TallTextView, DrawsItsLastPageAtBothRatios)
{
    for (double ratio : {1.0, 2.0}) {
        if (!screenOfRatio(ratio))
            GTEST_SKIP() << "no screen of ratio " << ratio;
        TallView tall(ratio);
        ASSERT_EQ(tall.view->devicePixelRatioF(), ratio);
        const Rect used = tall.view->layoutManager().usedRectForTextContainer(&tall.view->textContainer());
        EXPECT_GT(used.size.height, 200000);
        EXPECT_EQ(tall.view->height(), int(std::ceil(used.maxY())));   // no inset: the used rect
        tall.scroll->scrollToPoint(QPointF(0, tall.view->height()));
        QCoreApplication::processEvents();
        tall.view->repaint();
        ASSERT_NE(tall.view->backingContext(), nullptr) << ratio;
        // The bitmap covers what the viewport shows, at the screen's pixels.
        EXPECT_LE(tall.view->backingContext()->pixelsHigh(), int(1000 * ratio)) << ratio;
        EXPECT_GT(tall.view->backingOrigin().y(), 200000) << ratio;
        EXPECT_GT(tall.inkedPixels(), 1000) << ratio;
        const QImage shown = tall.window.grab(QRect(0, 900, 800, 100)).toImage();
        int inked = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                inked += qGray(shown.pixel(x, y)) < 100;
        EXPECT_GT(inked, 50) << ratio;
    }
}

TEST(TallTextView, ARepaintAfterTypingDrawsOnlyTheDirtyRectsGlyphs)
{
    TallView tall(1);
    const std::uint64_t total = tall.view->textLength();
    const std::uint64_t middle = std::uint64_t(tall.view->string().indexOf(QStringLiteral("PAGE 150")));
    tall.view->setSelectedRange(Range(middle, 0));
    tall.view->scrollRangeToVisible(Range(middle, 1));
    QCoreApplication::processEvents();
    tall.view->repaint();
    tall.layout->drawn = 0;
    tall.view->insertText(QStringLiteral("x"));
    tall.view->repaint();
    // About a screenful: 1000 points of 14-point lines of some 50 glyphs.
    EXPECT_GT(tall.layout->drawn, 1000u);
    EXPECT_LT(tall.layout->drawn, 6000u);
    EXPECT_LT(tall.layout->drawn, total / 100);
    EXPECT_TRUE(tall.view->string().mid(qsizetype(middle), 9) == QStringLiteral("xPAGE 150"));
}
