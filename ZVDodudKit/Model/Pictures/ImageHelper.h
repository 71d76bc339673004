#pragma once

// The picture state of an element that shows a picture (a photo, a stamp, a bubble's
// picture fill): the picture reference, the size it is shown at, the flips and six photo
// adjustments, and the pictures drawing needs, scaled to the element's size and run
// through the element's filter chain and adjustments.
//
// Scaled, unfiltered pictures are kept in one small table for the process, keyed by the
// picture state's identity (never matched by a picture state made later) and dropped
// when the picture state dies.
//
// Element copies are drawn on worker threads: each copy has its own picture state, but
// the copies share handles, records and loaded pictures. The picture state's own lock is
// held by setElement and across making a filtered picture; the class-wide table has its
// own lock, never held with another; the source picture's lock is held while it is read
// and drawn for scaling, and no other of these locks is taken inside it. Locks are taken
// in the order picture state, then source picture or filter factory.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>

#include <memory>
#include <mutex>

class DodudDrawingContext;
class Dodud;
class Element;
class ImageHandle;
class ImageManager;
class ZVImage;
class ZVImageRep;

class ImageHelper : public platform::Object {
public:
    // init: no element, no picture, every adjustment 0 (saturation and contrast too: the
    // owner sets the neutral values).
    ImageHelper();
    // Lets go of the handle and of its entry in the scaled-picture table.
    ~ImageHelper() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // "imageHandle", "imageRect" (only its size is read), the flips and the adjustments.
    // A decoded picture state holds its handle uncounted until its owner is reconnected.
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;
    QString description() const override;

    // The neutral value of each adjustment.
    static constexpr float NeutralBrightness = 0, NeutralSaturation = 1, NeutralContrast = 1, NeutralExposure = 0,
                           NeutralSharpness = 0, NeutralBlur = 0;

    // --- State

    // The picture's natural (pixel) size; taken from the picture when both sides are 0.
    platform::Size actualSize() const;
    void setActualSize(platform::Size size);
    // The owner (not retained); owners clear it when they die or their comic closes.
    Element* element() const;
    void setElement(Element* element);
    bool flippedVerticalAxis() const { return _flipVertical; }
    void setFlippedVerticalAxis(bool flip) { _flipVertical = flip; }
    bool flippedHorizontalAxis() const { return _flipHorizontal; }
    void setFlippedHorizontalAxis(bool flip) { _flipHorizontal = flip; }

    // The element's style tints, inverts or filters the picture, or an adjustment is not
    // neutral (a NaN counts as changed).
    bool isFiltered() const;
    // The element's filter chain takes a strength ("inputParameter").
    bool hasFilterParameter() const;
    // The filtered picture, made anew, when filtered; the handle's picture otherwise.
    std::shared_ptr<ZVImage> image();
    // The file name of the picture where it was first taken from (else where it is).
    QString fileInfo() const;

    const std::shared_ptr<ImageHandle>& imageHandle() const { return _imageHandle; }
    // Counts the new handle before letting go of the old; a handle marks both rescaling
    // and refiltering.
    void setImageHandle(const std::shared_ptr<ImageHandle>& handle);
    // A zero width or height reads (and is stored) as 1.
    platform::Size imageSize() const;
    // Nothing for the current size; otherwise both marks are set.
    void setImageSize(platform::Size size);
    bool needsRefiltering() const { return _needsRefiltering; }
    void setNeedsRefiltering(bool needs) { _needsRefiltering = needs; }
    bool needsRescaling() const { return _needsRescaling; }
    void setNeedsRescaling(bool needs) { _needsRescaling = needs; }
    platform::Size scaledImageSize() const { return _scaledImageSize; }

    // The adjustments. A setter given the current value does nothing; otherwise it stores
    // the value, marks refiltering and tells the element (elementImageChanged).
    float brightness() const { return _brightness; }
    void setBrightness(float value);
    float saturation() const { return _saturation; }
    void setSaturation(float value);
    float contrast() const { return _contrast; }
    void setContrast(float value);
    float exposure() const { return _exposure; }
    void setExposure(float value);
    float sharpness() const { return _sharpness; }
    void setSharpness(float value);
    float blur() const { return _blur; }
    void setBlur(float value);

    // --- The scaled-picture table

    std::shared_ptr<ZVImage> scaledImageFromCache() const;
    void addScaledImageToCache(const std::shared_ptr<ZVImage>& image) const;
    bool removeScaledImageFromCache() const;
    void purge() { removeScaledImageFromCache(); }
    void recache() { removeScaledImageFromCache(); }
    // The table's capacity.
    static constexpr int ScaledImageCacheCapacity = 10;

    // --- Pictures

    // The store of the element's comic.
    std::shared_ptr<ImageManager> _imageManager() const;
    // Reloads the picture after its file changed: the record's picture and the file's
    // decoded entry are dropped, the picture read again, and its pixel size becomes both
    // the natural size and the image size.
    void updateImageInfo();
    // The image size, at the comic's filter resolution when filtered, at most 4096 a side
    // (proportions kept), rounded.
    platform::Size _computeScaledImageSize() const;
    // The picture at the size (never enlarged: a larger size, or a vector picture, shares
    // the source's representation). Null for no picture.
    std::shared_ptr<ZVImage> _coreScaleImage(const std::shared_ptr<ZVImage>& image, platform::Size size);
    // The table's picture while it still fits; null otherwise.
    std::shared_ptr<ZVImage> _cachedScaledImageIfValid();
    // The table's picture when valid, else a new scaled one (not entered in the table).
    std::shared_ptr<ZVImage> _scaledImage();
    std::shared_ptr<ZVImage> scaledImage() { return _scaledImage(); }
    // The scaled picture for output drawing, kept in the table while its source picture,
    // that picture's representation and the scaled size stay the same: a page drawn
    // again does not scale its photos again.
    std::shared_ptr<ZVImage> _keptScaledImage();
    // A new filtered picture at the scaled size, under the picture state's lock.
    std::shared_ptr<ZVImage> _makeFilterImage();

    bool canFilter() const { return true; }
    void setCanFilter(bool) {}
    // The options of the adjustments that are not neutral; with autosharp the sharpness
    // goes in always, 0.4 when it is 0.
    void addImageCorrectionOptions(platform::ValueMap& options, bool autosharp) const;
    // The picture through the element's filter chain with its strength, resolution,
    // adjustments, tint and inversion.
    std::shared_ptr<ZVImage> _applyFilterToScaledImage(const std::shared_ptr<ZVImage>& image) const;
    std::shared_ptr<ZVImage> filterImage(const std::shared_ptr<ZVImage>& image) const
    {
        return _applyFilterToScaledImage(image);
    }

    // The picture to draw for the context: on screen the scaled picture (filtered unless
    // on the fast path, which caches it); for output the filtered picture, resampled to
    // the output's resolution where asked for, or always when spooled to a printer.
    std::shared_ptr<ZVImage> imageWithContext(const DodudDrawingContext& context);
    // Draws the picture (the context's processed picture when it holds one) into the rect,
    // upright in the page's flipped coordinates.
    void drawImageInRect(const platform::Rect& rect, const DodudDrawingContext& context, const platform::ValueMap& options);
    void drawImageInRect(const platform::Rect& rect, const DodudDrawingContext& context)
    {
        drawImageInRect(rect, context, {});
    }

    // Takes the comic store's handle for the current identifier, when it has one.
    void reconnectImagesFromDodud(Dodud& dodud);

private:
    bool setAdjustment(float& field, float value);
    platform::Value elementValue(QStringView key) const;

    mutable std::recursive_mutex _lock;   // the picture state's lock
    Element* _element = nullptr;
    std::shared_ptr<ImageHandle> _imageHandle;
    bool _countsHandle = false;   // the handle was counted (decoded handles are not)
    mutable platform::Size _imageSize;   // a zero side is stored as 1 when read
    platform::Size _scaledImageSize;
    // What the last scaled picture was made from; a picture reloaded under the same
    // handle, or given a new representation, is not the one that was scaled.
    std::weak_ptr<const ZVImage> _scaledFrom;
    std::weak_ptr<const ZVImageRep> _scaledFromRep;
    mutable platform::Size _actualSize;   // filled in from the picture when first asked
    bool _needsRescaling = false;
    bool _needsRefiltering = false;
    bool _flipVertical = false;
    bool _flipHorizontal = false;
    float _brightness = 0;
    float _saturation = 0;
    float _contrast = 0;
    float _exposure = 0;
    float _sharpness = 0;
    float _blur = 0;
};
