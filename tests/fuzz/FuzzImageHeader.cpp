// Picture headers: resolution and orientation read from JPEG, TIFF, PNG and BMP files
// without decoding pixels. Every input goes through each format's reader.

#include "FuzzSupport.h"

#include <Platform/Graphics/ImageHeader.h>

#include <QBuffer>

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray input = fuzzsupport::bytes(data, size);
    for (const char* format : {"jpeg", "tiff", "png", "bmp"}) {
        QBuffer buffer(&input);
        buffer.open(QIODevice::ReadOnly);
        const platform::ImageHeader header = platform::ImageHeader::read(buffer, format);
        fuzzsupport::require(header.orientation >= 0 && header.orientation <= 8, "the orientation is 0 to 8");
        fuzzsupport::require(header.dpiWidth.has_value() == header.dpiHeight.has_value(), "both resolutions or neither");
    }
    return 0;
}
