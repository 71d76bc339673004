#pragma once

// Property lists in the XML and binary formats, to and from Value. A property list is
// made of booleans, numbers, strings, data, dates, lists and maps; anything else (nil,
// the null placeholder, geometry, objects) cannot be written and fails with an error.

#include <Platform/Core/Error.h>
#include <Platform/Core/Value.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace platform {

enum class PropertyListFormat { XML, Binary };

inline const QString PropertyListErrorDomain = QStringLiteral("NSCocoaErrorDomain");
enum : qint64 {
    PropertyListReadCorruptError = 3840,
    PropertyListWriteInvalidError = 3852,
    FileReadUnknownError = 256,
    FileWriteUnknownError = 512,
};

class PropertyListSerialization {
public:
    PropertyListSerialization() = delete;

    // The property list in the data (either format, told apart by the data); nil and
    // the error when the data is not a property list. `format` receives the format read.
    static Value propertyListWithData(const QByteArray& data, PropertyListFormat* format = nullptr, Error* error = nullptr);
    // The data of the property list; a null QByteArray and the error when the value holds
    // something that is not a property list.
    static QByteArray dataWithPropertyList(const Value& plist, PropertyListFormat format, Error* error = nullptr);
    // A dictionary whose keys are written in the order given (a map is written in key
    // order), for files whose readers or people look at the order. A key given twice
    // keeps its first place and its last value.
    using OrderedDictionary = QList<std::pair<QString, Value>>;
    static QByteArray dataWithOrderedDictionary(const OrderedDictionary& entries, PropertyListFormat format,
                                                Error* error = nullptr);

    static Value propertyListWithContentsOfFile(const QString& path, PropertyListFormat* format = nullptr, Error* error = nullptr);
    // Writes beside the file and then replaces it, so a failed write leaves the old file.
    static bool writePropertyList(const Value& plist, const QString& path, PropertyListFormat format, Error* error = nullptr);
};

}  // namespace platform
