#pragma once

// A square picture element for the stamp pictures shipped with the application: one
// picture through a picture state, drawn inside its frame with the stroke, fill and
// shadow of its "Stamp" style. Its picture is always a resource picture, so a document
// stores only the resource name, never a copy of the file. A stamp is never flipped or
// filtered (its style has no "image" fragment and its adjustments stay neutral).

#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Core/Geometry.h>

#include <QString>
#include <QStringList>

#include <memory>

class ImageHelper;

class Stamp : public Element {
public:
    // The state documents are decoded into.
    Stamp();
    // initWithSize:style: a picture state of the stamp's size with neutral adjustments.
    Stamp(platform::Size size, std::shared_ptr<StyleDef> style);
    // initWithImageHandle:size:style:
    Stamp(const std::shared_ptr<ImageHandle>& handle, platform::Size size, std::shared_ptr<StyleDef> style);
    // Element's copy with a new picture state that takes the same picture.
    Stamp(const Stamp& other);
    ~Stamp() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    // After Element's keys: "imageInfo".
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;
    // Element's description and " name: " with the picture's name.
    QString description() const override;

    // --- Class operations
    static QStringList requiredStyleFragments();
    static void adjustDefaultValuesInStyle(StyleDef& style);
    static QStringList otherUndoableProperties();

    // The picture state's adjustments to neutral.
    void initImageCorrection();
    const std::shared_ptr<ImageHelper>& imageHelper() const { return _imageHelper; }
    std::shared_ptr<ImageHandle> imageHandle() const;
    void setImageHandle(const std::shared_ptr<ImageHandle>& handle);
    // The handle's picture as loaded.
    std::shared_ptr<ZVImage> image() const;

    bool canPreserveAspectRatio() const override { return true; }
    bool canUseFastPath() const override { return true; }
    // Both sides take the length: a stamp stays square.
    void setWidth(double width) override;
    void setHeight(double height) override;

    std::vector<std::shared_ptr<ImageHandle>> imageHandles() const override;
    void reconnectImagesFromDodud(Dodud& dodud) override;
    void drawCachableAspectsWithContext(const DodudDrawingContext& context) override;
    void drawWithContext(const DodudDrawingContext& context, const platform::ValueMap& options);
    using Element::drawWithContext;
    void dodudWillClose() override;
    void recache() override;
    void purge() override;

private:
    std::shared_ptr<ImageHelper> _imageHelper;
};
