#pragma once

// The platform's picture: a size in points and the representations that can draw it
// (pixels at one or more resolutions, a PDF page). Drawing picks the representation
// that best fits the target's pixels. Pictures are shared by reference; a named picture
// is loaded once and kept for the life of the process.
//
// Drawing into a picture (lockFocus / unlockFocus) makes a bitmap of one pixel per
// point whose context is the thread's current one until unlockFocus; the bitmap then
// becomes the picture's only representation.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Graphics/BlendMode.h>
#include <Platform/UI/Images/ImageRep.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace platform {

class BitmapContext;
class Pasteboard;

class Image : public Object {
public:
    // An empty picture of the size (no representation yet). Made with std::make_shared.
    explicit Image(Size size = Size());
    ~Image() override;

    // The picture of that name among the application's resources: "name.png" (with
    // "name@2x.png" as its double-resolution representation), ".tiff", ".tif", ".jpg" or
    // ".pdf", looked for in the resources folder and then in its direct subfolders (by
    // name). A name may carry its extension. Null when there is none; a found picture
    // is kept for the life of the process and the same object is answered again.
    static std::shared_ptr<Image> imageNamed(const QString& name);
    // Null when the file or data holds no picture the representations read.
    static std::shared_ptr<Image> imageWithContentsOfFile(const QString& path);
    static std::shared_ptr<Image> imageWithData(const QByteArray& data);
    static std::shared_ptr<Image> imageWithPasteboard(const Pasteboard& pasteboard);
    // A picture of the pixels at one pixel per point (or at the given size).
    static std::shared_ptr<Image> imageWithCGImage(const QImage& image);
    static std::shared_ptr<Image> imageWithCGImage(const QImage& image, Size size);

    Size size() const { return m_size; }
    void setSize(Size size) { m_size = size; }
    const std::vector<std::shared_ptr<ImageRep>>& representations() const { return m_reps; }
    void addRepresentation(std::shared_ptr<ImageRep> rep);
    void removeRepresentation(const std::shared_ptr<ImageRep>& rep);
    // Has at least one representation.
    bool isValid() const { return !m_reps.empty(); }

    // The representation to draw at `pixelsPerPoint`: a vector one, else the bitmap with
    // the fewest pixels that still has at least that many per point, else the largest.
    std::shared_ptr<ImageRep> bestRepresentationForScale(double pixelsPerPoint) const;

    // The picture's pixels (its best bitmap, or the picture drawn into one at one pixel
    // per point) encoded as TIFF; empty for a picture without representations.
    QByteArray TIFFRepresentation() const;
    // The pixels at `pixelsPerPoint`: the picture drawn into a bitmap of its size.
    QImage CGImageForScale(double pixelsPerPoint) const;

    // Draws the `fromRect` part (the zero rectangle: all) into `rect` of the current
    // context with the blend mode and opacity; the state is saved and restored.
    void drawInRect(const Rect& rect, const Rect& fromRect, BlendMode operation, double fraction) const;
    void drawInRect(const Rect& rect) const { drawInRect(rect, Rect(), BlendMode::Normal, 1); }

    void lockFocus();
    void unlockFocus();

private:
    std::vector<std::shared_ptr<ImageRep>> m_reps;
    Size m_size;
    std::unique_ptr<BitmapContext> m_focus;
};

}  // namespace platform
