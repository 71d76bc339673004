// The gzip layer of XML object-graph files: a stream of any shape, damaged or cut, gives
// the text or an error, and never more text than the reader's limit.

#include "FuzzSupport.h"

#include <ZVFoundation/XML/ZVXMLFile.h>

namespace {

// Smaller than a document's limit, so that a stream that inflates without end is
// stopped quickly; the code that stops it is the same.
constexpr qint64 kLimit = qint64(4) << 20;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzzsupport::writeFile(fuzzsupport::freshFolder(), QStringLiteral("document.xml.gz"),
                                                fuzzsupport::bytes(data, size));
    QByteArray text;
    platform::Error error;
    if (ZVXMLFile::read(path, &text, &error, kLimit))
        fuzzsupport::require(text.size() <= kLimit, "the text stays within the limit");
    return 0;
}
