// A package's comic index, found and read the way a document opens it ("index.xml.gz"
// for gzip data, else "index.xml"): whatever the file holds, loading gives a comic or
// nothing with an error, never both and never neither. A comic it gives is whole: it has
// a page and a master page, indexes only its own elements, and saved into a package of
// its own it loads back without a warning.
//
// The package's "Images" holds a plain file, a link to a file outside the package, a
// folder holding a link to a folder outside and a link to that folder, under the names
// the unused-pictures seed gives its records: the comic's pictures are taken into a working folder and the unused
// ones deleted there, as opening a document does, and nothing outside the working folder
// changes.

#include "FuzzSupport.h"

#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLFile.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Core/Error.h>

#include <QDir>
#include <QFile>

namespace {

QString describe(const QList<ZVXMLUnarchiver::Warning>& warnings)
{
    QStringList lines;
    for (const auto& w : warnings)
        lines << w.value(QStringLiteral("type")).toString() + QStringLiteral(": ")
                     + w.value(QStringLiteral("description")).toString();
    return lines.join(u'\n');
}

// The pictures' folder and what its links lead to, beside the package.
void addPictures(const QString& around, const QString& package)
{
    const QString images = QDir(package).filePath(QStringLiteral("Images"));
    fuzzsupport::require(QDir().mkpath(images + QStringLiteral("/sketches.zvlayered")) && QDir().mkpath(around + QStringLiteral("/outside-folder")),
                         "the pictures' folders can be made");
    fuzzsupport::writeFile(around, QStringLiteral("outside.jpg"), "outside");
    fuzzsupport::writeFile(around + QStringLiteral("/outside-folder"), QStringLiteral("keep.txt"), "kept");
    fuzzsupport::writeFile(images, QStringLiteral("unused.jpg"), "unused");
    fuzzsupport::writeFile(images + QStringLiteral("/sketches.zvlayered"), QStringLiteral("Layers.xml"), "<layers/>");
    QFile::link(QStringLiteral("../../outside.jpg"), images + QStringLiteral("/elsewhere.jpg"));
    QFile::link(QStringLiteral("../../../outside-folder"), images + QStringLiteral("/sketches.zvlayered/originals"));
    QFile::link(QStringLiteral("../../outside-folder"), images + QStringLiteral("/linked"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    ZVDodudModelInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzzsupport::bytes(data, size);
    const QString around = fuzzsupport::freshFolder();
    const QString package = QDir(around).filePath(QStringLiteral("package"));
    fuzzsupport::require(QDir().mkpath(package), "a package folder can be made");
    const bool compressed = input.startsWith("\x1f\x8b");
    fuzzsupport::writeFile(package, compressed ? QStringLiteral("index.xml.gz") : QStringLiteral("index.xml"), input);
    addPictures(around, package);
    const QStringList entries = fuzzsupport::entriesBelow(around);

    QList<ZVXMLUnarchiver::Warning> warnings;
    platform::Error error;
    const std::shared_ptr<Dodud> comic = Dodud::dodudWithContentsOfFile(package, &warnings, &error);
    if (!comic) {
        fuzzsupport::require(!error.domain().isEmpty(), "no comic comes with an error");
        return 0;
    }
    fuzzsupport::require(error.domain().isEmpty(), "a comic comes without an error");
    for (qsizetype i = 0; i < warnings.size(); ++i)
        fuzzsupport::require(!warnings.mid(i + 1).contains(warnings[i]), "each warning is handed back once", describe(warnings));
    fuzzsupport::require(!comic->pages().empty() && comic->masterPage(), "a comic read has a page and a master page");
    for (const auto& element : comic->elements())
        fuzzsupport::require(element->dodud() == comic, "every indexed element belongs to the comic");

    // Opened as a document opens it: the unused pictures leave the working folder only.
    if (const std::shared_ptr<ImageManager> store = comic->imageManager()) {
        const QString working = QDir(around).filePath(QStringLiteral("working/Images"));
        store->setPackagedImageDir(QDir(package).filePath(QStringLiteral("Images")));
        store->setWorkingImageDir(working);
        store->preservePackagedImages();
        comic->reconnectImages();
        store->discardUnusedImagesAndDelete(true, {});
        QStringList outside;
        for (const QString& entry : fuzzsupport::entriesBelow(around))
            if (!entry.startsWith(QDir(around).filePath(QStringLiteral("working"))))
                outside << entry;
        fuzzsupport::require(outside == entries, "nothing outside the working folder changes", outside.join(u'\n'));
        QFile kept(QDir(around).filePath(QStringLiteral("outside.jpg")));
        fuzzsupport::require(kept.open(QIODevice::ReadOnly) && kept.readAll() == "outside", "what a link leads to stays as it was");
    }
    // Where the package's pictures are the working folder (a document's own working
    // storage opened again), nothing beyond that folder's links goes either.
    if (const std::shared_ptr<Dodud> again = Dodud::dodudWithContentsOfFile(package); again && again->imageManager()) {
        const std::shared_ptr<ImageManager> store = again->imageManager();
        const QString images = QDir(package).filePath(QStringLiteral("Images"));
        store->setPackagedImageDir(images);
        store->setWorkingImageDir(images);
        store->preservePackagedImages();
        again->reconnectImages();
        store->discardUnusedImagesAndDelete(true, {});
        QFile outside(QDir(around).filePath(QStringLiteral("outside.jpg")));
        QFile keep(QDir(around).filePath(QStringLiteral("outside-folder/keep.txt")));
        fuzzsupport::require(outside.open(QIODevice::ReadOnly) && outside.readAll() == "outside" && keep.open(QIODevice::ReadOnly)
                                 && keep.readAll() == "kept",
                             "nothing a link leads to is removed");
        again->close();
    }

    // Saved as a package's index and loaded again, nothing of it is damaged.
    const QString saved = QDir(package).filePath(QStringLiteral("saved"));
    fuzzsupport::require(QDir().mkpath(saved), "a package folder can be made");
    // Written in place, not atomically: the fuzzer has no use for the synced backup.
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    archiver.encodeRootObject(platform::Value(comic));
    platform::Error writeError;
    fuzzsupport::require(ZVXMLFile::write(QDir(saved).filePath(QStringLiteral("index.xml.gz")), archiver.xmlData(), false, &writeError),
                         "a comic read can be saved", writeError.localizedFailureReason());
    QList<ZVXMLUnarchiver::Warning> again;
    platform::Error readError;
    const std::shared_ptr<Dodud> back = Dodud::dodudWithContentsOfFile(saved, &again, &readError);
    fuzzsupport::require(back != nullptr, "a comic saved loads back", readError.localizedFailureReason());
    fuzzsupport::require(again.isEmpty(), "a comic saved loads back without warnings", describe(again));
    fuzzsupport::require(back->countOfElements() == comic->countOfElements() && back->pages().size() == comic->pages().size(),
                         "a comic saved loads back with its pages and elements");
    return 0;
}
