#pragma once

// Text resources that may be stored enciphered (see NSData+ZVCategory.h).

#include <QString>
#include <QStringConverter>

#include <optional>

namespace ZVCategory {

// The text of the file at `path`, deciphered first when it is a container, decoded in
// `encoding`; nothing when the file cannot be read or its bytes are not valid in the
// encoding. An empty file gives an empty text.
std::optional<QString> ZVMetaData(const QString& path, QStringConverter::Encoding encoding);

}  // namespace ZVCategory
