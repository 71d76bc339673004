#pragma once

// The editing framework's own pointer shapes: resize arrows, four rotation arrows, the
// warp pointer and three pens. Each cursor is made once from a picture among the
// application's resources ("name.png" with "name@2x.png") and its hot spot, and kept
// for the life of the process; callers do not own the cursors they are given.
//
// Hot spots are in points from the picture's top-left corner. The cursor's pixels are
// those of the representation that matches the largest device pixel ratio of the
// screens, so the pointer is sharp on HiDPI screens. Main thread only.

#include <Platform/Core/Geometry.h>

#include <QCursor>
#include <QString>

namespace ZVAppKit {

// The shared cursor for the picture and hot spot; null when the picture is missing
// (nothing is kept then, so a later request tries again).
const QCursor* zvCursorWithImageNamed(const QString& imageName, platform::Point hotSpot);
// With the hot spot (8, 8).
const QCursor* zvCursorWithImageNamed(const QString& imageName);

const QCursor* resizeHorizontalCursor();    // "CursorResizeHorizontal", (8, 8)
const QCursor* resizeVerticalCursor();      // "CursorResizeVertical", (8, 8)
const QCursor* resizeDiagonalUpCursor();    // "CursorResizeDiagonalUp", (8, 8)
const QCursor* resizeDiagonalDownCursor();  // "CursorResizeDiagonalDown", (8, 8)
const QCursor* warpCursor();                // "CursorWarp", (2, 2)
const QCursor* rotateCursor();              // "CursorRotate", (8, 8)
const QCursor* rotate90Cursor();            // "CursorRotate90", (8, 8)
const QCursor* rotate180Cursor();           // "CursorRotate180", (8, 8)
const QCursor* rotate270Cursor();           // "CursorRotate270", (8, 8)
const QCursor* penCursor();                 // "Pen", (5, 2)
const QCursor* penAddCursor();              // "PenAdd", (5, 2)
const QCursor* penCloseCursor();            // "PenClose", (5, 2)

// The key under which a cursor is kept: the picture's name, a blank, and the hot spot
// in the platform's point text ("Pen {5, 2}").
QString cursorCacheKey(const QString& imageName, platform::Point hotSpot);

}  // namespace ZVAppKit
