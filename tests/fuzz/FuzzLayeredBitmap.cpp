// Layered-bitmap packages: the layer tree in "Layers.xml" of a package, read and
// composited as opening a picture does. Nothing is written outside the package.

#include "FuzzSupport.h"

#include <ZVGraphicsKit/Layered/ZVLayeredBitmapImageRep.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QUrl>

namespace {

// Encodes the 4 by 4 picture on the first call; the static keeps the bytes, so later runs in the
// same process reuse them.
const QByteArray& contentPicture()
{
    static const QByteArray png = [] {
        QImage image(4, 4, QImage::Format_ARGB32);
        // Alpha 128 of 255 is neither opaque nor clear, so compositing these pixels calls for
        // blending.
        image.fill(qRgba(255, 0, 0, 128));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "png");
        return bytes;
    }();
    return png;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString root = fuzzsupport::freshFolder();
    const QString package = root + QStringLiteral("/picture.zvlayered");
    fuzzsupport::require(QDir().mkpath(package), "the package can be made");
    fuzzsupport::writeFile(package, QStringLiteral("Layers.xml"), fuzzsupport::bytes(data, size));
    for (const char* identifier : fuzzsupport::seedLayerIdentifiers)
        fuzzsupport::writeFile(package, QString::fromLatin1(identifier) + QStringLiteral(".png"), contentPicture());

    // No picture is an accepted result; the folder check below still runs, since a failed read
    // must not leave files outside either.
    const auto rep = ZVLayeredBitmapImageRep::initWithContentsOfURL(QUrl::fromLocalFile(package));
    if (rep)
        (void)rep->CGImage();
    // The walk starts at the package's parent, so a file written beside the package is found. The
    // added slash matters: "picture.zvlayered2" shares the package's prefix but lies outside it,
    // and fails.
    for (const QString& entry : fuzzsupport::entriesBelow(root))
        fuzzsupport::require(entry == package || entry.startsWith(package + u'/'), "nothing is written outside the package", entry);
    return 0;
}
