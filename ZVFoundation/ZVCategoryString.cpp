/*
 * Decodes a file's metadata bytes as text, giving nullopt when reading or decoding fails.
 */
#include "ZVCategoryString.h"

#include <ZVFoundation/ZVCategoryData.h>

#include <QStringDecoder>

std::optional<QString> ZVMetaData(const QString& path, QStringConverter::Encoding encoding)
{
    const std::optional<QByteArray> content = ZVMetaDataContentsOfFile(path);
    if (!content)
        return std::nullopt;
    QStringDecoder decoder(encoding);
    // Converting to QString runs the lazy decode; with auto, hasError() below would come too
    // early.
    QString text = decoder.decode(*content);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
