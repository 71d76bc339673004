// A sheet of every shape kind and a user line with end points, each in a few styles,
// written to the build folder to be looked at.

#include "../Drawing/DrawingTestSupport.h"

#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

#include <Platform/Graphics/Color.h>
#include <tests/support/TestPaths.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cstdio>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;
using namespace drawingtest;

// Draws a grid with one row per style and one column per kind, labels it and saves it as an image.
TEST(ShapeContactSheet, EveryKindInAFewStyles)
{
    // Cells are squares of 120, below a strip of 24 for the labels. With 11 kinds and 3 styles the
    // sheet is 1320 by 384.
    constexpr int cell = 120, top = 24;
    // The two lists run in parallel: labels[i] names types[i]. The column count comes from the
    // types alone, so a new kind needs a label at the same place.
    const std::int32_t types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 99};
    const char* const labels[] = {"Rectangle", "Rounded", "Oval", "Triangle", "Right triangle", "Arrow",
                                  "Double arrow", "Diamond", "Star", "Polygon", "User line"};
    // The default green with a black hairline, a thick dashed red outline without fill,
    // blue with a wide round-joined yellow border and a shadow.
    std::vector<std::shared_ptr<StyleDef>> styles;
    styles.push_back(Stylesheet::defaultStyleForType(QStringLiteral("Shape")));
    styles.push_back(plainStyle(Color::colorWithCalibratedRed(1, 1, 1, 1), Color::colorWithCalibratedRed(0.8, 0, 0, 1), 4));
    // back() is the style pushed last, so the changes must follow their push_back directly and
    // come before the next one.
    styles.back()->changeBoolValue(false, StyleFillEnabled);
    styles.back()->changeIntValue(101, StyleStrokeType);
    styles.back()->changeIntValue(2, StyleStrokeLeftEndPoint);
    styles.back()->changeIntValue(1, StyleStrokeRightEndPoint);
    styles.push_back(plainStyle(Color::colorWithCalibratedRed(0.2, 0.4, 0.9, 1), Color::colorWithCalibratedRed(1, 0.8, 0, 1), 6));
    styles.back()->changeIntValue(1, StyleStrokeJoinStyle);
    styles.back()->changeBoolValue(true, StyleShadowEnabled);
    styles.back()->changeFloatValue(4, StyleShadowXOffset);
    styles.back()->changeFloatValue(-4, StyleShadowYOffset);
    styles.back()->changeFloatValue(3, StyleShadowBlurRadius);
    styles.back()->changeFloatValue(0.5, StyleShadowOpacity);
    styles.back()->changeIntValue(4, StyleStrokeLeftEndPoint);
    styles.back()->changeIntValue(3, StyleStrokeRightEndPoint);

    const int columns = int(std::size(types));
    const int rows = int(styles.size());
    Canvas canvas(cell * columns, cell * rows + top);
    canvas.bitmap().setFillColor(platform::RGBAColor{1, 1, 1, 1});
    canvas.bitmap().fillRect(Rect(0, 0, cell * columns, cell * rows + top));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Each frame is 88 by 80, with 16 free at the left, right and top and 24 below, room
            // for borders and shadows. Row 1, column 1 starts at (136, 160).
            const Rect frame(column * cell + 16, row * cell + top + 16, cell - 32, cell - 40);
            auto shape = std::make_shared<Shape>(frame.size, styles[std::size_t(row)], types[column]);
            shape->setCenter(Point(frame.midX(), frame.midY()));
            if (types[column] == Shape::kShapeTypeUser) {
                // A bent open line, corner to corner, with end points.
                auto path = std::make_shared<Path>();
                path->addNode(PathNode::nodeWithPoint(Point(frame.minX(), frame.maxY())));
                path->addNode(PathNode::nodeWithPoint(Point(frame.midX(), frame.minY())));
                path->addNode(PathNode::nodeWithPoint(Point(frame.maxX(), frame.midY())));
                // The middle node is converted once both its neighbours are in the path, so the
                // bend is drawn as a curve.
                path->convertNodeToFullCurve(*path->nodes()[1]);
                shape->replacePath(path);
            }
            shape->drawWithContext(canvas.context());
            EXPECT_GT(canvas.paintedPixels(int(frame.minX()), int(frame.minY()), int(frame.maxX()), int(frame.maxY())), 0);
        }
    }
    // The labels are painted on a separate copy, so the canvas itself stays as drawn.
    QImage sheet = canvas.bitmap().image().copy();
    {
        // The inner block ends the painter before the image is saved; a QPainter should not still
        // be active on an image that is in use elsewhere.
        QPainter painter(&sheet);
        painter.setPen(QColor(40, 40, 40));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        painter.setFont(font);
        for (int column = 0; column < columns; ++column)
            painter.drawText(QPointF(column * cell + 12, 16), QString::fromLatin1(labels[column]));
    }
    const QString file = tftest::contactSheetPath(QStringLiteral("shape-kinds.png"));
    // QImage::save() does not create missing folders, so the folder is made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(sheet.save(file));
    std::printf("contact sheet: %s\n", qPrintable(file));
}
