#pragma once

// A bitmap held in memory; also the surface on which every drawing into a picture
// happens. lockFocus moves the bitmap into a bitmap context (ARGB32 premultiplied,
// sRGB, rows 16-byte aligned) and makes it the calling thread's current context;
// unlockFocus takes the context's pixels back as the bitmap, without a copy, and
// restores the previous current context. The pair must be used on one thread and must
// not nest on one representation.

#include <ZVGraphicsKit/Images/ZVBitmapImageRep.h>

#include <Platform/Graphics/BitmapContext.h>

#include <memory>

class ZVMemoryBitmapImageRep : public ZVBitmapImageRep {
public:
    ZVMemoryBitmapImageRep() = default;   // what decoding starts from
    ~ZVMemoryBitmapImageRep() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Keeps the bitmap (shared, not copied); pixel size = its size; 72 dpi. A null
    // bitmap gives an empty representation.
    static std::shared_ptr<ZVMemoryBitmapImageRep> initWithCGImage(const QImage& image);
    // No bitmap yet; the pixel size is the size given (fractions stay).
    static std::shared_ptr<ZVMemoryBitmapImageRep> initWithCGSize(platform::Size size);
    // The first picture of the data; its stored orientation and resolution are not read.
    // Null (after an ERROR line) when the data holds no picture.
    static std::shared_ptr<ZVMemoryBitmapImageRep> initWithData(const QByteArray& data);

    QImage CGImage() override;
    void setCGImage(const QImage& image);
    // The context while the representation is being drawn into; null otherwise.
    platform::BitmapContext* focusContext() const { return m_focusContext.get(); }

    // No bitmap.
    bool isEmpty() override;

    void lockFocus();
    void unlockFocus();
    void switchToFocusContext();
    void switchBackFromFocusContext();
    // A new context of the size rounded up (at least 1 × 1) holding the current bitmap;
    // null when no such context can be made.
    std::unique_ptr<platform::BitmapContext> _newFocusContextWithSize(platform::Size size);
    void _updateImageFromFocusContext();

    // Over the same bitmap with the same orientation; resolution 72, not flipped.
    std::shared_ptr<platform::Object> copy() const override;

    // An empty list: the factory never accepts a URL.
    static QStringList supportedExtensions();

protected:
    QImage heldCGImage() const override;

private:
    std::unique_ptr<platform::BitmapContext> newFocusContext(platform::Size size, QImage image);

    QImage m_CGImage;
    std::unique_ptr<platform::BitmapContext> m_focusContext;
    // lockFocus could not make a context: "no context" was made current instead, so that
    // drawing until unlockFocus lands nowhere.
    bool m_focusedWithoutContext = false;
};
