// The editing cursors: each made once from its picture and hot spot and then the same
// object; the hot spot lies on the drawn shape; pictures at 1x and 2x; a missing
// picture gives no cursor. Also a contact sheet of all twelve for a person to judge.

#include <ZVAppKit/Cursors/NSCursor+ZVAdditions.h>

#include <ZVGraphicsKit/Geometry/ZVScreen.h>

#include <Platform/Core/Bundle.h>

#include <tests/support/Screenshots.h>

#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace ZVAppKit;

namespace {

struct NamedCursor {
    const QCursor* (*make)();
    const char* image;
    int hotX, hotY;
};

const NamedCursor kCursors[] = {
    {resizeHorizontalCursor, "CursorResizeHorizontal", 8, 8},
    {resizeVerticalCursor, "CursorResizeVertical", 8, 8},
    {resizeDiagonalUpCursor, "CursorResizeDiagonalUp", 8, 8},
    {resizeDiagonalDownCursor, "CursorResizeDiagonalDown", 8, 8},
    {warpCursor, "CursorWarp", 2, 2},
    {rotateCursor, "CursorRotate", 8, 8},
    {rotate90Cursor, "CursorRotate90", 8, 8},
    {rotate180Cursor, "CursorRotate180", 8, 8},
    {rotate270Cursor, "CursorRotate270", 8, 8},
    {penCursor, "Pen", 5, 2},
    {penAddCursor, "PenAdd", 5, 2},
    {penCloseCursor, "PenClose", 5, 2},
};

TEST(Cursors, EachIsMadeOnceWithItsHotSpot)
{
    // The widget tests have a screen of ratio 2: the cursors take the 2x pictures (on
    // other screens, the pictures of their ratio).
    const int ratio = ZVScreen::maxScreenScale() >= 2 ? 2 : 1;
    for (const NamedCursor& c : kCursors) {
        SCOPED_TRACE(c.image);
        const QCursor* cursor = c.make();
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor, c.make());
        EXPECT_EQ(cursor, zvCursorWithImageNamed(QString::fromLatin1(c.image), platform::Point(c.hotX, c.hotY)));
        EXPECT_EQ(cursor->hotSpot(), QPoint(c.hotX, c.hotY));
        const QPixmap pixmap = cursor->pixmap();
        EXPECT_EQ(pixmap.size(), QSize(16 * ratio, 16 * ratio));
        EXPECT_EQ(pixmap.devicePixelRatio(), double(ratio));
        // The hot spot is on the drawn shape, not in the clear around it.
        const QImage pixels = pixmap.toImage();
        EXPECT_GT(qAlpha(pixels.pixel(c.hotX * ratio, c.hotY * ratio)), 100);
    }
}

TEST(Cursors, PicturesComeAtOneAndTwoPixelsPerPoint)
{
    for (const NamedCursor& c : kCursors) {
        const QString base = QString::fromLatin1(c.image);
        const QImage single(platform::Bundle::mainBundle().resourcePath() + QStringLiteral("/Cursors/") + base
                            + QStringLiteral(".png"));
        const QImage twice(platform::Bundle::mainBundle().resourcePath() + QStringLiteral("/Cursors/") + base
                           + QStringLiteral("@2x.png"));
        EXPECT_EQ(single.size(), QSize(16, 16)) << c.image;
        EXPECT_EQ(twice.size(), QSize(32, 32)) << c.image;
        EXPECT_TRUE(single.hasAlphaChannel()) << c.image;
    }
}

TEST(Cursors, HotSpotsAndNamesMakeTheKey)
{
    const QString name = QStringLiteral("CursorResizeVertical");
    const QCursor* centred = zvCursorWithImageNamed(name);
    EXPECT_EQ(centred, zvCursorWithImageNamed(name, platform::Point(8, 8)));
    const QCursor* corner = zvCursorWithImageNamed(name, platform::Point(0, 0));
    ASSERT_NE(corner, nullptr);
    EXPECT_NE(corner, centred);
    EXPECT_EQ(corner->hotSpot(), QPoint(0, 0));
    EXPECT_EQ(cursorCacheKey(QStringLiteral("Pen"), platform::Point(5, 2)), QStringLiteral("Pen {5, 2}"));
}

TEST(Cursors, MissingPictureGivesNoCursor)
{
    EXPECT_EQ(zvCursorWithImageNamed(QStringLiteral("CursorThatIsNotThere"), platform::Point(8, 8)), nullptr);
    EXPECT_EQ(zvCursorWithImageNamed(QStringLiteral("CursorThatIsNotThere"), platform::Point(8, 8)), nullptr);
}

TEST(Cursors, ContactSheet)
{
    // Each cursor at 4× on a light page and a dark panel, with its hot spot marked.
    const int cell = 80;
    QImage sheet(cell * 12, cell * 2, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&sheet);
    painter.fillRect(QRect(0, 0, sheet.width(), cell), QColor(245, 242, 232));
    painter.fillRect(QRect(0, cell, sheet.width(), cell), QColor(40, 48, 60));
    for (int i = 0; i < 12; ++i) {
        const QCursor* cursor = kCursors[i].make();
        ASSERT_NE(cursor, nullptr);
        const QImage pixels = cursor->pixmap().toImage();
        for (int row = 0; row < 2; ++row) {
            const QRect target(i * cell + 8, row * cell + 8, 64, 64);
            painter.drawImage(target, pixels);
            painter.setPen(QColor(255, 0, 160));
            const QPoint hot(target.x() + kCursors[i].hotX * 4, target.y() + kCursors[i].hotY * 4);
            painter.drawLine(hot - QPoint(3, 0), hot + QPoint(3, 0));
            painter.drawLine(hot - QPoint(0, 3), hot + QPoint(0, 3));
        }
    }
    painter.end();
    tftest::saveScreenshot(sheet, QStringLiteral("ui-cursors"));
}

}  // namespace
