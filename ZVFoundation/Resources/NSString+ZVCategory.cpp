/*
 * Reads text through the shared resource reader and rejects invalid bytes.
 */
#include <ZVFoundation/Resources/NSString+ZVCategory.h>

#include <ZVFoundation/Resources/NSData+ZVCategory.h>

#include <QStringDecoder>

namespace ZVCategory {

std::optional<QString> ZVMetaData(const QString& path, QStringConverter::Encoding encoding)
{
    const std::optional<QByteArray> content = ZVMetaDataContentsOfFile(path);
    if (!content)
        return std::nullopt;
    QStringDecoder decoder(encoding);
    // The decoding runs during this conversion to QString, so the error flag must be checked
    // afterwards.
    QString text = decoder.decode(*content);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

}  // namespace ZVCategory
