#pragma once

// The system's picture type. A picture holds one representation (ZVImageRep: a bitmap
// file read lazily, a bitmap in memory, a layered package or a PDF page) and adds what
// does not depend on the source: choosing the representation for a file, drawing with
// an options map, drawing into the picture, writing image files, colouring, sampling
// one pixel, and the process-wide dictionary of named pictures from the resources.
//
// Drawing options, a map handed to every drawing call (empty for none):
//   "HighQuality"  boolean, NO by default: YES turns antialiasing on and interpolation
//                  high; NO sets interpolation low.
//   "BlendMode"    integer, the platform's blend mode number, 0 (normal) by default.
//   "Alpha"        number, read in single precision, 1.0 by default.
//   "AutoFlip"     accepted and without effect (autoFlip answers NO for every map).
//
// Pictures are decoded and drawn on worker threads as well as the main thread: the
// representation, the cache and the sampling context are safe to share. lockFocus and
// unlockFocus must be paired on one thread.

#include <ZVGraphicsKit/Images/ZVImageRep.h>

#include <Platform/Core/Error.h>
#include <Platform/Graphics/ColorSpace.h>
#include <Platform/Graphics/RGBAColor.h>

#include <cstdint>
#include <memory>
#include <mutex>

inline const QString ZVImageDrawingHighQualityKey = QStringLiteral("HighQuality");
inline const QString ZVImageDrawingAutoFlipKey = QStringLiteral("AutoFlip");
inline const QString ZVImageDrawingBlendModeKey = QStringLiteral("BlendMode");
inline const QString ZVImageDrawingAlphaKey = QStringLiteral("Alpha");

inline const QString ZVUTTypeJPEG = QStringLiteral("public.jpeg");
inline const QString ZVUTTypePNG = QStringLiteral("public.png");
inline const QString ZVUTTypeTIFF = QStringLiteral("public.tiff");

class ZVGradient;

class ZVImage : public platform::Object {
public:
    // No representation, zero size: what decoding starts from.
    ZVImage() = default;
    ~ZVImage() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // ---- Creation (null where the picture cannot be made)
    // The first representation kind that accepts the URL, by reference: nothing is
    // decoded and the stored size stays zero.
    static std::shared_ptr<ZVImage> initByReferencingURL(const QUrl& url);
    static std::shared_ptr<ZVImage> initByReferencingFile(const QString& path);
    // By reference, then the stored size from the representation's pixel size (read
    // from the file's header).
    static std::shared_ptr<ZVImage> initWithContentsOfURL(const QUrl& url);
    static std::shared_ptr<ZVImage> initWithContentsOfFile(const QString& path);
    // No representation; a picture to draw into.
    static std::shared_ptr<ZVImage> initWithCGSize(platform::Size size);
    // A memory bitmap over the picture (shared, not copied); null for a null picture.
    static std::shared_ptr<ZVImage> initWithCGImage(const QImage& image);
    static std::shared_ptr<ZVImage> imageWithCGImage(const QImage& image);
    // PDF data becomes the PDF page representation, other data a memory bitmap of its
    // first picture; null after the ERROR line "unable to create image from data".
    static std::shared_ptr<ZVImage> initWithData(const QByteArray& data);
    // The picture of a resource (name with or without extension), made once and kept
    // for the life of the process; null (after an ERROR line) when there is none.
    static std::shared_ptr<ZVImage> imageNamed(const QString& name);

    // "_flipped", "_imageRep" (the representation as an object), "_size".
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

    // ---- Queries, forwarded to the representation (NO, 0, zero or null without one)
    bool isJPEG() const;
    bool isValid() const;
    bool isVector() const;
    std::int64_t orientation() const;
    platform::Size pointSize() const;
    QUrl URL() const;
    QByteArray JPEGRepresentation() const;
    QByteArray PNGRepresentation() const;
    QByteArray TIFFRepresentation() const;
    // The representation's pixel size (which may read the file's header); the stored
    // size when that is zero.
    platform::Size size() const;
    void setSize(platform::Size size);
    bool isFlipped() const;
    void setFlipped(bool flipped);
    std::shared_ptr<ZVImageRep> imageRep() const;
    void setImageRep(std::shared_ptr<ZVImageRep> imageRep);
    QString description() const override;

    // A bitmap of the picture, never null while the "placeholder.png" resource exists:
    // the representation's, else one decoded from its PNG data, else the picture drawn
    // into a new bitmap of its size.
    QImage CGImage();

    // ---- Drawing into the current graphics context (nothing without one)
    void drawInRect(const platform::Rect& rect, const platform::ValueMap& options);
    // fromRect in the representation's pixels, origin at the top-left corner.
    void drawInRect(const platform::Rect& rect, const platform::Rect& fromRect, const platform::ValueMap& options);
    void tileWithRect(const platform::Rect& rect, const platform::ValueMap& options);
    void drawAtPoint(platform::Point point, const platform::ValueMap& options);
    // With {"BlendMode": operation, "Alpha": fraction, "HighQuality": YES}.
    void drawInRect(const platform::Rect& rect, int operation, double fraction);

    // Begin and end drawing into the picture: its memory bitmap (made from the current
    // representation when that is another kind, which replaces it for good) becomes the
    // thread's current context until unlockFocus. Not nested on one picture.
    void lockFocus();
    void unlockFocus();

    // This picture tinted with the colour (at half its alpha), kept to the picture's own
    // coverage.
    std::shared_ptr<ZVImage> colorizeWithColor(const platform::RGBAColor& color);
    // The same with the gradient at half its alpha, at the gradient's own angle.
    std::shared_ptr<ZVImage> colorizeWithGradient(const ZVGradient& gradient);
    // The colour of one pixel (x from the left, y from the top, in pixels of the upright
    // picture), not premultiplied; transparent black outside the picture.
    platform::RGBAColor colorAtX(double x, double y);
    // A new picture with the pixels converted to the space (RGB or grey; no alpha:
    // transparent areas become black). An empty memory bitmap when the space or the
    // size cannot be converted to.
    std::shared_ptr<ZVImage> imageWithColorSpace(const platform::ColorSpace& colorSpace);
    std::shared_ptr<ZVImage> grayscaleImage();
    std::shared_ptr<ZVImage> rgbImage();
    // A new upright picture for a representation with orientation above 1; else this one.
    std::shared_ptr<ZVImage> normalizedImage();

    // A new picture of the same size over the representation's copy; not flipped.
    std::shared_ptr<platform::Object> copy() const override;
    // The same over the representation's compressed copy (bitmaps: JPEG at 0.9).
    std::shared_ptr<ZVImage> compressedCopy() const;
    // PDF data of a vector representation, else PNG data.
    QByteArray bestRepresentation() const;
    std::shared_ptr<ZVImageRep> vectorImageRep() const;
    void updateOrientation(std::int64_t orientation);
    void purge();

    // Writes JPEG, PNG or TIFF by the path's extension (any case), with the resolution
    // (0: the picture's own, from its size and point size; 72 when it has none) and,
    // above 0, the lossy compression quality. The file is written beside the target and
    // replaces it only when complete. False for another extension (the error is not
    // touched) and, with a ZVFileIOError of code -1004, when the file cannot be written.
    bool writeToFile(const QString& path, bool atomically, double dpi, double compressionQuality, platform::Error* error);
    bool writeToFile(const QString& path, bool atomically, double dpi, platform::Error* error);
    bool writeToFile(const QString& path, bool atomically, platform::Error* error);
    bool writeToFile(const QString& path);

    // ---- Class operations
    // Every representation kind's extensions, in the kinds' order.
    static QStringList supportedExtensions();
    // By the extension as written (no decoding is tried).
    static bool isImageURL(const QUrl& url);
    static bool isImageFile(const QString& path);
    // Begins with "%PDF-".
    static bool isPDFData(const QByteArray& data);
    static bool autoFlip(const platform::ValueMap& options);

    // ---- Import conversion (ZVImage+FileConversion.cpp)
    // EPS and PostScript files become PDF through the companion program "Vectorsmith"
    // (found with Bundle::pathForAuxiliaryExecutable), ICNS icons become TIFF. The
    // converted file goes into the temporary folder under a name created there
    // exclusively; it is removed when the program ends, and at once when the conversion
    // fails. The converter runs as a child process with an argument list and a time
    // limit; the calling thread waits for it.
    //
    // An EPS or PostScript file: the extension "eps" or "ps" in any case, or content that
    // begins with the DOS EPS header C5 D0 D3 C6 or with %!PS (and has more bytes).
    static bool isEPSFile(const QString& path);
    // The path ends with "icns" (case-sensitive, no dot needed) or isEPSFile.
    static bool fileNeedsConversion(const QString& path);
    // The converted file's path; the path itself when no conversion applies; null when
    // the conversion failed.
    static QString convertFileAtPath(const QString& path);
    // YES: EPS is always converted by the companion program.
    static bool EPSSupportIsBroken();
    // A new empty file in the folder for the file's name ("name.ext", else "name 1.ext",
    // "name 2.ext"...), created exclusively; its path, or null when none could be made.
    static QString _safeFileNameForFile(const QString& file, const QString& folder);
    // The path of the PDF, or null when the conversion failed or ran out of time.
    static QString _convertEPSFileAtPath(const QString& path);
    // The path of the TIFF (the largest icon of the file), or null when the icon could
    // not be read or the TIFF not be written.
    static QString _convertICNSFileAtPath(const QString& path);
    // How long the converter may run, in milliseconds (60 s unless set); past it the
    // converter is killed and the conversion fails.
    static int EPSConversionTimeLimit();
    static void setEPSConversionTimeLimit(int milliseconds);

private:
    // Saves the current context's state, applies the options, runs `draw` with the
    // representation, restores.
    template <class Draw>
    void drawWithOptions(const platform::ValueMap& options, Draw&& draw);

    mutable std::mutex m_lock;   // guards the representation link
    bool m_flipped = false;
    std::shared_ptr<ZVImageRep> m_imageRep;
    platform::Size m_size;
};
