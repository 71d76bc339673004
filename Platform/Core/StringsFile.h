#pragma once

// The platform's strings-file format ("Localizable.strings"): a table of texts as
//     /* comment */ "key" = "value";   // comment
// Keys and values are quoted strings or bare words (letters, digits and "_.-/:$"); an
// entry of a key alone ("key";) maps the key to itself. Quoted strings take the escapes
// \" \\ \n \t \r and \Uxxxx (a UTF-16 unit; a surrogate pair as two escapes). A key
// that appears twice keeps its last value.
//
// Bytes: a file that begins with a UTF-16 byte-order mark is UTF-16 in that byte order;
// any other is UTF-8 (a UTF-8 byte-order mark is skipped). Text that is not valid in its
// encoding is refused, not guessed at.

#include <Platform/Core/Error.h>

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace platform {

inline const QString StringsFileErrorDomain = QStringLiteral("com.zorvane.stringsfile");

class StringsFile {
public:
    using Table = QMap<QString, QString>;

    // The table the data holds; none with an error saying where the text is wrong.
    static std::optional<Table> tableWithData(const QByteArray& data, Error* error = nullptr);
    static std::optional<Table> tableWithText(QStringView text, Error* error = nullptr);
    static std::optional<Table> tableWithContentsOfFile(const QString& path, Error* error = nullptr);

    // The table as text: one line per entry in key order, both sides quoted, with the
    // escapes above for the quote, the backslash and control characters.
    static QString textWithTable(const Table& table);
    // That text in UTF-8, without a byte-order mark.
    static QByteArray dataWithTable(const Table& table);
};

}  // namespace platform
