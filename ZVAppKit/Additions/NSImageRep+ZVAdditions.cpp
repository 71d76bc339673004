/*
 * Tells PDF representations from others by their dynamic type and finds the best representation on
 * a pasteboard, going from the most exact source to the most general and stopping at the first
 * success.
 */
#include <ZVAppKit/Additions/NSImageRep+ZVAdditions.h>

#include <Platform/UI/Images/PDFImageRep.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>

namespace ZVAppKit {

bool isVector(const platform::ImageRep& rep)
{
    return dynamic_cast<const platform::PDFImageRep*>(&rep) != nullptr;
}

QByteArray vectorRepresentation(const platform::ImageRep& rep)
{
    if (const auto* pdf = dynamic_cast<const platform::PDFImageRep*>(&rep))
        return pdf->PDFRepresentation();
    return QByteArray();
}

std::shared_ptr<platform::ImageRep> bestImageRepWithPasteboard(const platform::Pasteboard& pasteboard)
{
    const QByteArray pdf = pasteboard.dataForType(platform::PasteboardTypePDF);
    // Only missing data is skipped here; data that makes no representation falls through to the
    // files.
    if (!pdf.isNull())
        if (auto rep = platform::PDFImageRep::imageRepWithData(pdf))
            return rep;
    const platform::Value files = pasteboard.propertyListForType(platform::FilenamesPboardType);
    // Further file names are ignored, and an unreadable first file leads on to the general search.
    if (files.isList() && !files.toList().empty())
        if (auto rep = platform::ImageRep::imageRepWithContentsOfFile(files.toList().front().toString()))
            return rep;
    const std::vector<std::shared_ptr<platform::ImageRep>> reps = platform::ImageRep::imageRepsWithPasteboard(pasteboard);
    for (const auto& rep : reps)
        if (isVector(*rep))
            return rep;
    return reps.empty() ? nullptr : reps.front();
}

}  // namespace ZVAppKit
