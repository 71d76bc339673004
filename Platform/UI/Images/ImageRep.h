#pragma once

// The platform's picture representation: one way of drawing a picture (pixels, a PDF
// page) with its size in points. A picture (Image) holds one or more of them.
// Representations are made by their classes' factories and shared by reference.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace platform {

class Pasteboard;

class ImageRep : public Object {
public:
    ~ImageRep() override;

    // The size in points the representation is drawn at by default.
    Size size() const { return m_size; }
    void setSize(Size size) { m_size = size; }
    // Pixels of a bitmap; 0 for a representation without a pixel grid (a PDF page).
    virtual int pixelsWide() const { return 0; }
    virtual int pixelsHigh() const { return 0; }
    // Draws the whole representation into `rect` of the current drawing context,
    // upright in y-up space; false without a context or when there is nothing to draw.
    virtual bool drawInRect(const Rect& rect) const = 0;

    // Every representation that the file's contents make (a PDF page, or the pixels of
    // a bitmap file); empty when the file holds no picture.
    static std::vector<std::shared_ptr<ImageRep>> imageRepsWithContentsOfFile(const QString& path);
    static std::shared_ptr<ImageRep> imageRepWithContentsOfFile(const QString& path);
    static std::vector<std::shared_ptr<ImageRep>> imageRepsWithData(const QByteArray& data);
    // Every representation that the pasteboard's picture types make, in the order of
    // the pasteboard's types, then those of the first file it names.
    static std::vector<std::shared_ptr<ImageRep>> imageRepsWithPasteboard(const Pasteboard& pasteboard);

protected:
    explicit ImageRep(Size size) : m_size(size) {}

private:
    Size m_size;
};

}  // namespace platform
