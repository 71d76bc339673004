// The contact sheet of the page imager: one comic page as the callers ask for it (the
// page icon, the Quick Look size, 150 dpi for export, a transparent background, and
// the copy of two elements), for a person to look at.

#include "ImagerTestComic.h"

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <tests/support/TestPaths.h>

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPainter>

#include <cstdio>

using namespace platform;

namespace {

// Adds nothing to the model test's set-up; it only gives these tests a suite name of their own.
class HVPageImagerContactSheetTest : public modeltest::ModelTest {};

void drawChecks(QPainter& painter, const QRect& area)
{
    constexpr int Check = 8;
    // Squares at the right and bottom edges are cut to the area: 20 pixels across give squares of
    // 8, 8 and 4. The shade follows the sum of column and row, so the first square is light and
    // its neighbours are dark.
    for (int y = area.top(); y < area.bottom(); y += Check)
        for (int x = area.left(); x < area.right(); x += Check)
            painter.fillRect(QRect(x, y, Check, Check).intersected(area),
                             ((x - area.left()) / Check + (y - area.top()) / Check) % 2 ? QColor(205, 205, 205)
                                                                                        : QColor(245, 245, 245));
}

TEST_F(HVPageImagerContactSheetTest, OnePageAsEveryCallerAsksForIt)
{
    imagertest::ImagerTestComic sample;
    const Rect frame = sample.pageRect();
    const std::shared_ptr<Page>& page = sample.page;

    struct Tile {
        QString label;
        QImage picture;
        // Set for pictures with a transparent background, so that the checks show where nothing
        // was drawn.
        bool onChecks = false;
        QSize shownAt;   // empty: as it is
    };
    std::vector<Tile> tiles;

    // The page icon (pages pane, template icons).
    HVPageImager imager(frame, sample.comic());
    const std::shared_ptr<ZVImage> icon = imager.iconForPage(page);
    ASSERT_TRUE(icon);
    // The height is fixed and the width follows the page's proportions, rounded: a page of 600 x
    // 800 would give 192 x 256.
    EXPECT_EQ(icon->size(), Size(std::round(256 * frame.size.width / frame.size.height), 256));
    tiles.push_back({QStringLiteral("icon, 256 px"), icon->CGImage()});

    // The Quick Look picture of a saved document.
    HVPageImager quickLook(frame, sample.comic());
    quickLook.setHighRes(true);
    Rect fitted = ZVFitRectInRect(frame, Rect(0, 0, 512, 512), false);
    // Only the fitted size is wanted; the picture itself starts at zero.
    fitted.origin = Point();
    quickLook.setIconRect(fitted);
    const std::shared_ptr<ZVImage> preview = quickLook.zvimageForPage(page, false);
    ASSERT_TRUE(preview);
    tiles.push_back({QStringLiteral("Quick Look, 512 px"), preview->CGImage()});

    // Export at 150 dpi: shown whole at the Quick Look size, and a part of it at 1:1.
    HVPageImager exporter(frame, sample.comic());
    exporter.setHighRes(true);
    // A point is 1/72 inch, so 150 dpi means 150 / 72 pixels per point: 600 points become 1250
    // pixels.
    exporter.setIconRect(Rect(0, 0, frame.size.width * 150 / 72, frame.size.height * 150 / 72));
    const QImage export150 = exporter.nsimageForPage(page);
    ASSERT_FALSE(export150.isNull());
    // The pixel size has to be rounded, not cut off: 595 points make 1239.58, so 1240 pixels.
    EXPECT_EQ(export150.size(), QSize(int(std::lround(frame.size.width * 150 / 72)), int(std::lround(frame.size.height * 150 / 72))));
    tiles.push_back({QStringLiteral("150 dpi (%1 x %2)").arg(export150.width()).arg(export150.height()), export150, false,
                     QSize(int(fitted.size.width), int(fitted.size.height))});
    // The negative inset widens the extent by 20 points on each side, to leave some page around
    // the balloon.
    const Rect balloon = sample.balloon->styledExtent().insetBy(-20, -20);
    // The cut is made in the exported pixels, so the corner is scaled from points first.
    // QImage::copy leaves whatever lies beyond the picture transparent.
    tiles.push_back({QStringLiteral("150 dpi, 1:1"),
                     export150.copy(QRect(int(balloon.minX() * 150 / 72), int(balloon.minY() * 150 / 72), 420, 512))});

    // A page without its fill, on a transparent background.
    page->setBoolValue(false, StyleFillEnabled);
    tiles.push_back({QStringLiteral("transparent background"), quickLook.zvimageForPage(page, true)->CGImage(), true});
    // Put back, because the same page is drawn once more for the last tile.
    page->setBoolValue(true, StyleFillEnabled);

    // Two elements as the clipboard copies them: their extent, transparent.
    const Element::ElementList copied = {sample.balloon, sample.lettering};
    // The frame is the extent of the two elements rather than the page, so the picture is cropped
    // to them.
    const Rect extent = Element::styledExtentOfElementsInArray(copied);
    HVPageImager copier(extent, sample.comic());
    copier.setHighRes(true);
    copier.setElementSubset(copied);
    Rect copySize = ZVFitRectInRect(extent, Rect(0, 0, 512, 512), false);
    copySize.origin = Point();
    copier.setIconRect(copySize);
    tiles.push_back({QStringLiteral("subset: balloon and lettering"), copier.nsimageForPage(page, true), true});

    // Side by side, labels above.
    constexpr int Margin = 16, Label = 22;
    // One margin to start with, then each tile adds its width and a margin: tiles of 100 and 200
    // give 16 + 116 + 216 = 348. The height is that of the tallest tile.
    int width = Margin, height = 0;
    for (const Tile& t : tiles) {
        ASSERT_FALSE(t.picture.isNull()) << t.label.toStdString();
        const QSize s = t.shownAt.isEmpty() ? t.picture.size() : t.shownAt;
        width += s.width() + Margin;
        height = std::max(height, s.height());
    }
    QImage sheet(width, height + Label + 2 * Margin, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(96, 96, 100));
    QPainter painter(&sheet);
    // The 150 dpi page is drawn much smaller than it is, and would look jagged without smoothing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(Qt::white);
    int x = Margin;
    for (const Tile& t : tiles) {
        const QSize s = t.shownAt.isEmpty() ? t.picture.size() : t.shownAt;
        const QRect area(x, Margin + Label, s.width(), s.height());
        painter.drawText(QPointF(x, Margin + 13), t.label);
        // Drawn before the picture, so that the checks show through its transparent parts.
        if (t.onChecks)
            drawChecks(painter, area);
        QImage shown = t.picture;
        // Done on a copy, so the tile's picture keeps its own ratio. The whole image is then
        // scaled into the area.
        shown.setDevicePixelRatio(1);
        painter.drawImage(area, shown);
        x += s.width() + Margin;
    }
    // Ends the painting before the sheet is saved, so that the painter no longer holds the image.
    painter.end();
    const QString path = tftest::contactSheetPath(QStringLiteral("imager.png"));
    // QImage::save does not create missing folders, so the path is made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(sheet.save(path));
    std::printf("page imager contact sheet: %s\n", qPrintable(path));
}

}  // namespace
