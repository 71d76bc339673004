// The text form of paths. Whatever the text, what the reader makes writes as a text that
// reads back to the same path: written again, it is the same text.

#include "FuzzSupport.h"

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Paths/ZVBezierPathString.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = ZVBezierPathFromString(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    fuzzsupport::require(path != nullptr, "the reader always makes a path");
    const QString text = NSStringFromZVBezierPath(*path);
    const QString again = NSStringFromZVBezierPath(*ZVBezierPathFromString(text));
    fuzzsupport::require(again == text, "written, read and written again, the text stays the same",
                         text.left(1000) + QStringLiteral("\n---\n") + again.left(1000));
    return 0;
}
