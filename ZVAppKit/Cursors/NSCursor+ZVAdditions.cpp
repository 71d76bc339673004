/*
 * Builds mouse cursors from named pictures and hands out shared pointers to them. The named
 * functions only supply a picture name and hot spot; zvCursorWithImageNamed turns these into a
 * text key, looks in a process-wide table and calls makeCursor on a miss. The table has no lock of
 * its own, so requests must not run at the same time on different threads.
 */
#include <ZVAppKit/Cursors/NSCursor+ZVAdditions.h>

#include <ZVGraphicsKit/Geometry/ZVScreen.h>

#include <Platform/Core/GeometryText.h>
#include <Platform/UI/Images/BitmapImageRep.h>
#include <Platform/UI/Images/Image.h>

#include <QHash>
#include <QPixmap>

#include <cmath>
#include <memory>

namespace ZVAppKit {

namespace {

// The table lives on the heap and is never deleted, so no QCursor is destroyed during static
// destruction, when the application object may already be gone.
QHash<QString, std::shared_ptr<QCursor>>& cursorCache()
{
    static auto* cache = [] {
        auto* table = new QHash<QString, std::shared_ptr<QCursor>>();   // never emptied
        // Growing past this size only moves the shared pointers, not the cursors, so pointers
        // handed out earlier stay valid.
        table->reserve(20);
        return table;
    }();
    return *cache;
}

std::shared_ptr<QCursor> makeCursor(const QString& imageName, platform::Point hotSpot)
{
    const std::shared_ptr<platform::Image> image = platform::Image::imageNamed(imageName);
    if (!image)
        return nullptr;
    const double scale = std::max(1.0, ZVScreen::maxScreenScale());
    // The cast gives null when the best representation is not a bitmap; the image is then asked
    // for pixels at the same scale.
    const auto rep = std::dynamic_pointer_cast<platform::BitmapImageRep>(image->bestRepresentationForScale(scale));
    QImage pixels = rep ? rep->CGImage() : image->CGImageForScale(scale);
    // Written as a negated comparison so that a NaN width is refused along with zero and negative
    // ones; the width is the divisor below.
    if (pixels.isNull() || !(image->size().width > 0))
        return nullptr;
    QPixmap pixmap = QPixmap::fromImage(pixels);
    // A picture 16 points wide with 32 pixels across gets the ratio 32 / 16 = 2, so Qt draws it 16
    // points wide at double density.
    pixmap.setDevicePixelRatio(pixels.width() / image->size().width);
    // Qt takes the hot spot in points of the pixmap's device-independent size.
    return std::make_shared<QCursor>(pixmap, int(std::lround(hotSpot.x)), int(std::lround(hotSpot.y)));
}

}  // namespace

QString cursorCacheKey(const QString& imageName, platform::Point hotSpot)
{
    return imageName + u' ' + platform::NSStringFromPoint(hotSpot);
}

const QCursor* zvCursorWithImageNamed(const QString& imageName, platform::Point hotSpot)
{
    auto& cache = cursorCache();
    const QString key = cursorCacheKey(imageName, hotSpot);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return found->get();
    std::shared_ptr<QCursor> cursor = makeCursor(imageName, hotSpot);
    if (!cursor)
        return nullptr;
    // Entries are never removed or replaced, which is what keeps the returned raw pointer valid
    // after the local shared pointer is gone.
    cache.insert(key, cursor);
    return cursor.get();
}

const QCursor* zvCursorWithImageNamed(const QString& imageName)
{
    return zvCursorWithImageNamed(imageName, platform::Point(8, 8));
}

const QCursor* resizeHorizontalCursor()
{
    return zvCursorWithImageNamed(QStringLiteral("CursorResizeHorizontal"), platform::Point(8, 8));
}

const QCursor* resizeVerticalCursor()
{
    return zvCursorWithImageNamed(QStringLiteral("CursorResizeVertical"), platform::Point(8, 8));
}

const QCursor* resizeDiagonalUpCursor()
{
    return zvCursorWithImageNamed(QStringLiteral("CursorResizeDiagonalUp"), platform::Point(8, 8));
}

const QCursor* resizeDiagonalDownCursor()
{
    return zvCursorWithImageNamed(QStringLiteral("CursorResizeDiagonalDown"), platform::Point(8, 8));
}

const QCursor* warpCursor()
{
    return zvCursorWithImageNamed(QStringLiteral("CursorWarp"), platform::Point(2, 2));
}

const QCursor* rotateCursor()
{
    return zvCursorWithImageNamed(QStringLiteral("CursorRotate"), platform::Point(8, 8));
}

const QCursor* rotate90Cursor()
{
    return zvCursorWithImageNamed(QStringLiteral("CursorRotate90"), platform::Point(8, 8));
}

const QCursor* rotate180Cursor()
{
    return zvCursorWithImageNamed(QStringLiteral("CursorRotate180"), platform::Point(8, 8));
}

const QCursor* rotate270Cursor()
{
    return zvCursorWithImageNamed(QStringLiteral("CursorRotate270"), platform::Point(8, 8));
}

const QCursor* penCursor()
{
    // The three pens share one hot spot, so switching between them does not shift the active point
    // within the picture.
    return zvCursorWithImageNamed(QStringLiteral("Pen"), platform::Point(5, 2));
}

const QCursor* penAddCursor()
{
    return zvCursorWithImageNamed(QStringLiteral("PenAdd"), platform::Point(5, 2));
}

const QCursor* penCloseCursor()
{
    return zvCursorWithImageNamed(QStringLiteral("PenClose"), platform::Point(5, 2));
}

}  // namespace ZVAppKit
