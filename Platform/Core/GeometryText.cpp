#include <Platform/Core/GeometryText.h>

#include <Platform/Core/NumberText.h>

namespace platform {

QString NSStringFromPoint(Point point)
{
    return QStringLiteral("{%1, %2}").arg(numbertext::generalString(point.x, 17), numbertext::generalString(point.y, 17));
}

namespace {

// The first `count` numbers of the text, each after whatever is not a number before it;
// the ones the text does not hold stay 0.
void scanNumbers(const QString& text, double* numbers, int count)
{
    const QByteArray bytes = text.toUtf8();
    qsizetype position = 0;
    for (int i = 0; i < count; ++i) {
        numbers[i] = 0;
        // Skip the punctuation up to the next number.
        while (position < bytes.size()) {
            qsizetype consumed = 0;
            const double v = numbertext::scanDouble(QByteArrayView(bytes).sliced(position), &consumed);
            if (consumed > 0) {
                numbers[i] = v;
                position += consumed;
                break;
            }
            ++position;
        }
    }
}

}  // namespace

Point NSPointFromString(const QString& text)
{
    double coordinates[2];
    scanNumbers(text, coordinates, 2);
    return Point(coordinates[0], coordinates[1]);
}

QString NSStringFromSize(Size size)
{
    return NSStringFromPoint(Point(size.width, size.height));
}

Size NSSizeFromString(const QString& text)
{
    const Point p = NSPointFromString(text);
    return Size(p.x, p.y);
}

QString NSStringFromRect(const Rect& rect)
{
    return QStringLiteral("{%1, %2}").arg(NSStringFromPoint(rect.origin), NSStringFromSize(rect.size));
}

Rect NSRectFromString(const QString& text)
{
    double numbers[4];
    scanNumbers(text, numbers, 4);
    return Rect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

}  // namespace platform
