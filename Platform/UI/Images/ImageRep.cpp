/*
 * Turns picture bytes from memory, a file or a pasteboard into drawable representations. The file
 * route reads the whole file and hands its bytes to the data route, which picks the PDF or the
 * bitmap factory by the leading bytes. The pasteboard route picks by declared type instead, then
 * sends a named file through the file route. Bytes that a factory turns down add nothing, so
 * callers get a shorter or empty list, never a null entry.
 */
#include <Platform/UI/Images/ImageRep.h>

#include <Platform/UI/Images/BitmapImageRep.h>
#include <Platform/UI/Images/PDFImageRep.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>

#include <QFile>

namespace platform {

ImageRep::~ImageRep() = default;

std::vector<std::shared_ptr<ImageRep>> ImageRep::imageRepsWithData(const QByteArray& data)
{
    std::vector<std::shared_ptr<ImageRep>> reps;
    // The marker must stand at byte 0; bytes with anything before it go to the bitmap factory.
    if (data.startsWith("%PDF")) {
        if (auto pdf = PDFImageRep::imageRepWithData(data))
            reps.push_back(pdf);
    } else if (auto bitmap = BitmapImageRep::imageRepWithData(data)) {
        reps.push_back(bitmap);
    }
    return reps;
}

std::vector<std::shared_ptr<ImageRep>> ImageRep::imageRepsWithContentsOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return imageRepsWithData(file.readAll());
}

std::shared_ptr<ImageRep> ImageRep::imageRepWithContentsOfFile(const QString& path)
{
    std::vector<std::shared_ptr<ImageRep>> reps = imageRepsWithContentsOfFile(path);
    return reps.empty() ? nullptr : reps.front();
}

std::vector<std::shared_ptr<ImageRep>> ImageRep::imageRepsWithPasteboard(const Pasteboard& pasteboard)
{
    std::vector<std::shared_ptr<ImageRep>> reps;
    // Each type is decoded on its own, so one picture offered as both PNG and TIFF gives two
    // entries.
    for (const QString& type : pasteboard.types()) {
        if (type == PasteboardTypePDF) {
            if (auto pdf = PDFImageRep::imageRepWithData(pasteboard.dataForType(type)))
                reps.push_back(pdf);
        } else if (type == PasteboardTypeTIFF || type == PasteboardTypePNG || type == PasteboardTypeJPEG) {
            if (auto bitmap = BitmapImageRep::imageRepWithData(pasteboard.dataForType(type)))
                reps.push_back(bitmap);
        }
    }
    const Value files = pasteboard.propertyListForType(FilenamesPboardType);
    if (files.isList() && !files.toList().empty())
        for (auto& rep : imageRepsWithContentsOfFile(files.toList().front().toString()))
            reps.push_back(rep);
    return reps;
}

}  // namespace platform
