#pragma once

// Reads RTF into an attributed string: what RTFWriter writes, and the forms word
// processors write.
//
// Read: the code page (\ansicpg, \mac, \pc, \pca; cp1252 when none is named) and the
// fonts' \fcharset for \'hh and 8-bit bytes, decoded through Qt's codecs; \uN with \ucN
// (surrogate pairs joined); the font table (PostScript, full or family names; a family
// that is not installed takes the user font's family), the colour table, \f \fs \b \i,
// the underline styles, \cf, \plain; \pard \ql \qc \qr \qj \qnatural, \txN with \tqc
// \tqr \tqdec; \par, \line, \tab, \cell, \row, the named punctuation symbols, and
// \{ \} \\ as literals. Skipped: \* destinations and the known non-text destinations
// (pictures, objects, field instructions, style sheets, headers, document information
// ...), and \binN data by its length. Fields give their result text.
//
// The reader is meant for outside data and is one pass over the bytes, with memory
// bounded by the input. Damage gives either an error or the text read so far:
//   - errors: no "{\rtf" at the start, groups nested deeper than MaximumGroupDepth, a
//     control word longer than 32 letters, a number longer than 10 digits;
//   - the text so far, with a warning: groups left open at the end, a NUL byte (what
//     follows it is not read), a \binN longer than the data; text after the closing
//     brace is ignored;
//   - read on: a truncated \'h is dropped, a \uN out of range or a lone surrogate reads
//     as U+FFFD.

#include <Platform/Core/Error.h>
#include <Platform/Text/AttributedString.h>

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace platform {

inline const QString RTFReaderErrorDomain = QStringLiteral("platform.rtf");

enum RTFReaderError : qint64 {
    RTFReaderNotRTFError = 1,
    RTFReaderNestingTooDeepError = 2,
    RTFReaderControlWordTooLongError = 3,
    RTFReaderNumberTooLongError = 4,
};

class RTFReader {
public:
    static constexpr int MaximumGroupDepth = 256;

    // The text, or nothing with `error` filled. `warnings`, when given, receives a line
    // for each kind of damage that was read past.
    static std::optional<AttributedString> attributedStringWithRTF(const QByteArray& data, Error* error = nullptr,
                                                                   QStringList* warnings = nullptr);
};

}  // namespace platform
