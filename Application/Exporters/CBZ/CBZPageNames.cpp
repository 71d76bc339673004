/*
 * Pads the page number to a width taken from the page count: page 7 of 1200 becomes Page-0007, of
 * 20 Page-007.
 */
#include <Application/Exporters/CBZ/CBZPageNames.h>

#include <algorithm>

namespace ToonfoldExporters {

QString cbzPageEntryName(int pageNumber, int pageCount, const QString& extension)
{
    const int width = std::max(3, int(QString::number(std::max(pageCount, 1)).size()));
    return QStringLiteral("Page-%1.%2").arg(pageNumber, width, 10, QLatin1Char('0')).arg(extension);
}

}  // namespace ToonfoldExporters
