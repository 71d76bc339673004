#pragma once

// The photo element: a rectangle on a page, normally clipped by its panel, that shows a
// picture with the comic's filters and the photo's adjustments, flipped and turned as the
// user chose, with the stroke, fill and shadow of its "Image" style.
//
// It keeps two picture states: the main one for the photo as imported, and an edited one
// that exists only once part of the background has been removed (a separate picture in
// the store). The edited picture, when there is one, is what is shown, hit-tested and
// processed; the main one stays so that the edit can be thrown away. The flips and
// adjustments are the main picture state's; the edited picture is drawn with the same
// flips.
//
// A change of the style's picture keys ("image_...") or of the style itself marks both
// picture states for refiltering; the photo also hears of changes of its style's
// "image" fragment made anywhere (FilterStyleChangedNotification).

#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Notification.h>

#include <QString>
#include <QStringList>

#include <memory>

class ImageHelper;

class Image : public Element {
public:
    // The state documents are decoded into (a main picture state is always present).
    Image();
    // initWithSize:style: clipped to its panel, keeping its proportions (those of the
    // size), with neutral adjustments.
    Image(platform::Size size, std::shared_ptr<StyleDef> style);
    // Element's copy, then the proportions setting, the auto-size flag, both pictures
    // and the adjustments.
    Image(const Image& other);
    ~Image() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    // After Element's keys: "imageInfo", "editedImageInfo" (only when there is one),
    // "maintainAspectRatio", "aspectRatio", "alreadyAutoSized".
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;
    // "class: Image address: <0x...> rc: 1 center: {x, y} size: {w, h} name: ..."
    QString description() const override;

    // --- Class operations
    static QStringList requiredStyleFragments();
    static void adjustDefaultValuesInStyle(StyleDef& style);
    static const QStringList& geometryProperties();
    static QStringList otherUndoableProperties();

    // --- Picture states

    // Both picture states' adjustments to neutral.
    void initImageCorrection();
    // The edited picture state when it exists and holds a picture, else the main one.
    const std::shared_ptr<ImageHelper>& currentImageHelper() const;
    const std::shared_ptr<ImageHelper>& imageHelper() const { return currentImageHelper(); }
    const std::shared_ptr<ImageHelper>& mainImageHelper() const { return _imageHelper; }
    const std::shared_ptr<ImageHelper>& editedImageHelper() const { return _editedImageHelper; }

    std::shared_ptr<ImageHandle> imageHandle() const;
    void setImageHandle(const std::shared_ptr<ImageHandle>& handle);
    std::shared_ptr<ImageHandle> editedImageHandle() const;
    // With a handle the edited picture state is made at first use (neutral adjustments,
    // the photo's size); with none it is released.
    void setEditedImageHandle(const std::shared_ptr<ImageHandle>& handle);
    // The current picture (filtered when filters or adjustments apply); the main handle's
    // picture as loaded; the edited picture.
    std::shared_ptr<ZVImage> image() const;
    std::shared_ptr<ZVImage> originalImage() const;
    std::shared_ptr<ZVImage> editedImage() const;
    // The photo's file name.
    QString fileInfo() const;
    bool hasFileInfo() const override { return true; }
    // The photo's size at the comic's filter resolution.
    platform::Size imageSize() const;

    // --- Shape and proportions

    // The main picture's natural pixel size.
    platform::Size actualSize() const;
    void setActualSize(platform::Size size);
    // Width over height kept while resizing; 0 (not yet known) becomes the frame's.
    float aspectRatio() const override;
    void setAspectRatio(float ratio);
    bool maintainAspectRatio() const { return _maintainAspectRatio; }
    void setMaintainAspectRatio(bool maintain);
    bool alreadyAutoSized() const { return _alreadyAutoSized; }
    void setAlreadyAutoSized(bool sized);
    // With the proportions kept, the other side follows.
    void setWidth(double width) override;
    void setHeight(double height) override;
    // The size of the picture's points (its pixels when it has no point size).
    void makeImageActualSize();
    // A new main picture (the edit is dropped); with the proportions kept the photo
    // takes the new picture's proportions, covering its old frame (turned when the new
    // picture is turned the other way) about the same centre.
    void replaceImageHandle(const std::shared_ptr<ImageHandle>& handle);

    // --- Flips and adjustments (the main picture state's)

    bool flippedVerticalAxis() const;
    void setFlippedVerticalAxis(bool flip);
    bool flippedHorizontalAxis() const;
    void setFlippedHorizontalAxis(bool flip);
    float brightness() const;
    void setBrightness(float value);
    float saturation() const;
    void setSaturation(float value);
    float contrast() const;
    void setContrast(float value);
    float exposure() const;
    void setExposure(float value);
    float sharpness() const;
    void setSharpness(float value);
    float blur() const;
    void setBlur(float value);
    // The six adjustments back to neutral.
    void reset();

    // --- Capabilities

    bool canBeFlipped() const override { return true; }
    bool canPreserveAspectRatio() const override { return true; }
    bool filterable() const { return true; }
    void setFilterable(bool) {}
    bool isImage() const override { return true; }
    bool canBeRotated() const override { return true; }
    bool isFiltered() const override;
    bool hasFilterParameter() const override;
    // Whether the resolution is above the picture's at the size (a vector picture never).
    bool isLessThanDPI(double resolution, platform::Size size) const override;
    bool isLockableKeyPath(const QString& keyPath) const override;

    // --- Element

    // Element's page, else the page of the photo's panel.
    std::shared_ptr<Page> page() const override;
    void setStyleDef(const std::shared_ptr<StyleDef>& style) override;
    // "image_..." keys mark both picture states for refiltering.
    void setValueForUndefinedKey(const platform::Value& value, QStringView key) override;
    // On a page, a change of "image_filterID" also announces "hasFilterParameter".
    void willChangeValueForKey(QStringView key) override;
    void didChangeValueForKey(QStringView key) override;
    // Inside the frame, and not on a transparent part of a picture with alpha.
    bool containsPoint(platform::Point point, bool withinClipPath) const override;
    using Element::containsPoint;
    bool isUsingImage(const ImageHandle& handle) const override;
    std::vector<std::shared_ptr<ImageHandle>> imageHandles() const override;
    void reconnectImagesFromDodud(Dodud& dodud) override;
    void drawCachableAspectsWithContext(const DodudDrawingContext& context) override;
    void drawWithContext(const DodudDrawingContext& context, const platform::ValueMap& options);
    using Element::drawWithContext;
    // Reload both pictures after their files changed.
    void updateElementInfo();
    void updateStyle() {}
    void filterStyleChanged(const platform::Notification& notification);
    void dodudWillClose() override;
    void recache() override;
    void purge() override;

private:
    class FilterStyleObserver;

    void startObservingFilterStyles();
    void markForRefiltering();
    // Sets one adjustment on both picture states inside the announcement of its key.
    void setAdjustment(QStringView key, float value, float (ImageHelper::*get)() const, void (ImageHelper::*set)(float));
    std::shared_ptr<ImageHelper> newImageHelper() const;

    std::shared_ptr<ImageHelper> _imageHelper;
    std::shared_ptr<ImageHelper> _editedImageHelper;
    bool _maintainAspectRatio = false;
    mutable float _aspectRatio = 0;   // 0 is filled in from the frame when first asked
    bool _alreadyAutoSized = false;
    std::shared_ptr<FilterStyleObserver> _filterStyleObserver;
};
