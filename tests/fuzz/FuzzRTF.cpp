// RTF as the script's "script.rtf" and the pasteboard bring it: whatever is read writes
// again, reads back as the same attributed string without complaint, and writes the same
// bytes.

#include "FuzzSupport.h"

#include <Platform/Text/RTFReader.h>
#include <Platform/Text/RTFWriter.h>

// Takes one input through read, write, read and write, comparing the attributed strings of both
// reads and the bytes of both writes. A refused input ends the run once its error has been
// checked. The checks build on each other, because a failed one stops the run before later lines
// use its value.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::Error error;
    const std::optional<platform::AttributedString> string =
        platform::RTFReader::attributedStringWithRTF(fuzzsupport::bytes(data, size), &error);
    if (!string) {
        fuzzsupport::require(error.domain() == platform::RTFReaderErrorDomain && !error.localizedDescription().isEmpty(),
                             "a refused input has an RTF error with a description");
        return 0;
    }
    fuzzsupport::require(string->length() <= size, "the text is no longer than the data");
    const QByteArray rtf = platform::RTFWriter::RTFFromAttributedString(*string);
    // Only the second read collects warnings: arbitrary input may give some, but text from the
    // writer must give none.
    QStringList warnings;
    const std::optional<platform::AttributedString> again = platform::RTFReader::attributedStringWithRTF(rtf, &error, &warnings);
    fuzzsupport::require(again.has_value() && warnings.isEmpty(), "our own output reads without complaint", QString::fromLatin1(rtf));
    // Must follow the check above, since again is dereferenced here and may be empty until then.
    fuzzsupport::require(*again == *string, "what was read reads back the same", QString::fromLatin1(rtf));
    fuzzsupport::require(platform::RTFWriter::RTFFromAttributedString(*again) == rtf, "a second write gives the same bytes",
                         QString::fromLatin1(rtf));
    return 0;
}
