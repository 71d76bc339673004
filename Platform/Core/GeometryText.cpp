#include <Platform/Core/GeometryText.h>

#include <Platform/Core/NumberText.h>

namespace platform {

QString NSStringFromPoint(Point point)
{
    return QStringLiteral("{%1, %2}").arg(numbertext::generalString(point.x, 17), numbertext::generalString(point.y, 17));
}

Point NSPointFromString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    double coordinates[2] = {0, 0};
    qsizetype position = 0;
    for (double& c : coordinates) {
        // Skip the punctuation up to the next number.
        while (position < bytes.size()) {
            qsizetype consumed = 0;
            const double v = numbertext::scanDouble(QByteArrayView(bytes).sliced(position), &consumed);
            if (consumed > 0) {
                c = v;
                position += consumed;
                break;
            }
            ++position;
        }
    }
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

}  // namespace platform
