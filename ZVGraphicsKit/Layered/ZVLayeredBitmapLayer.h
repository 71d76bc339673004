#pragma once

// One layer of a layered-bitmap package: its own pixels (a PNG file in the package
// named after the layer's identifier), where they lie in the parent's composite, how
// the layer is composited onto its parent (blend mode, opacity, hidden) and its
// sublayers, bottom first. A layer's composite (its content and its visible
// sublayers, flattened) is cached in the package beside the content; every change
// below a layer drops the cached composites from it up to the root.
//
// Identifiers name files, so only the two forms the package itself gives out are
// accepted: "root" and UUID strings. A layer whose identifier has another form has no
// files: its URLs are empty and every file operation on it fails. Such a layer read
// from a document is refused. A layer's files are plain files: a link found under one
// of their names is not read, and writing replaces it instead of writing through it.
//
// The tree is not locked: editing and saving run on one thread at a time.

#include <Platform/Core/Error.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <QString>
#include <QStringView>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class ZVImage;
class ZVLayeredBitmapImageRep;

class ZVLayeredBitmapLayer : public platform::Object {
public:
    using Sublayers = std::vector<std::shared_ptr<ZVLayeredBitmapLayer>>;

    // The identifier of the root layer of a package that has no "Layers.xml".
    static const QString RootIdentifier;

    // The plain layer that decoding starts from: no identifier, opacity 0, zero extent.
    ZVLayeredBitmapLayer();
    ~ZVLayeredBitmapLayer() override;

    // A new layer: the identifier, or a new UUID string when it is null; opacity 1,
    // the null extent, no sublayers.
    static std::shared_ptr<ZVLayeredBitmapLayer> initWithUUID(const QString& uuid);
    static std::shared_ptr<ZVLayeredBitmapLayer> emptyLayer();

    // Whether the text may name a layer's files: "root", or a UUID in its text form
    // (8-4-4-4-12 hexadecimal digits, either case).
    static bool isValidIdentifier(QStringView identifier);

    // Registers the element name "bitmap-layer" with both XML coders (once).
    static void registerXMLClassName();

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // ---- Coding: uuid, name, type, blendMode, hidden, opacity, size, extent,
    // sublayers, superlayer (conditional). Reading refuses an identifier that
    // isValidIdentifier does not accept.
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

    QString description() const override;

    // ---- Plain accessors
    QString uuid() const { return _uuid; }
    void setUuid(const QString& uuid) { _uuid = uuid; }
    std::int64_t type() const { return _type; }
    void setType(std::int64_t type) { _type = type; }
    QString name() const { return _name; }
    void setName(const QString& name) { _name = name; }
    platform::Size size() const { return _size; }
    void setSize(platform::Size size) { _size = size; }
    platform::Rect extent() const { return _extent; }
    void setExtent(const platform::Rect& extent) { _extent = extent; }
    std::int32_t blendMode() const { return _blendMode; }
    void setBlendMode(std::int32_t blendMode) { _blendMode = blendMode; }
    float opacity() const { return _opacity; }
    void setOpacity(float opacity) { _opacity = opacity; }
    bool isHidden() const { return _hidden; }
    void setHidden(bool hidden) { _hidden = hidden; }
    // Held in memory only.
    bool isLocked() const { return _locked; }
    void setLocked(bool locked) { _locked = locked; }
    const Sublayers& sublayers() const { return _sublayers; }
    void setSublayers(Sublayers sublayers) { _sublayers = std::move(sublayers); }
    // Back references, not owned.
    std::shared_ptr<ZVLayeredBitmapLayer> superlayer() const { return _superlayer.lock(); }
    void setSuperlayer(const std::shared_ptr<ZVLayeredBitmapLayer>& superlayer) { _superlayer = superlayer; }
    std::shared_ptr<ZVLayeredBitmapImageRep> imageRep() const { return _imageRep.lock(); }
    void setImageRep(const std::shared_ptr<ZVLayeredBitmapImageRep>& imageRep) { _imageRep = imageRep; }

    // ---- Derived
    // The representation's horizontal resolution, else the superlayer's, else 72.
    float dpi() const;
    // The package folder: the representation's URL, else the superlayer's storage URL;
    // empty for a detached layer.
    QUrl storageURL() const;
    // The identifier + ".png" and the identifier + "--composite.png" in the package;
    // empty without a package or with an identifier that may not name a file.
    QUrl contentURL() const;
    QUrl compositeURL() const;
    // Whether a plain file (not a link) is there.
    bool hasContent() const;
    bool hasCompositeContent() const;
    // The layer's own pixels when the content file holds a valid picture, else null.
    std::shared_ptr<ZVImage> content() const;
    // The root: (0, 0, size). Any other layer: its extent united with the composite
    // extents of all its sublayers.
    platform::Rect compositeExtent() const;
    // The flattened layer (the cached file when it holds a valid picture, else
    // composited now); null for a hidden layer, one without a positive size, or one
    // with nothing to show.
    std::shared_ptr<ZVImage> compositeContent() const;

    // ---- Editing
    // The extent becomes `extent`; the image (or, without one, the removal of the
    // content file) becomes the content. False when writing or removing failed, or
    // when there was no image and no content file. The layer is made dirty always.
    bool updateContentWithImage(ZVImage* image, const platform::Rect& extent, platform::Error* error = nullptr);
    // The layer joins this layer's package and becomes its sublayer at the index;
    // this layer is made dirty. Raises std::out_of_range for an index past the end and
    // std::invalid_argument for null, for this layer or one of its superlayers.
    void insertObjectInSublayersAtIndex(const std::shared_ptr<ZVLayeredBitmapLayer>& layer, std::size_t index);
    void addSublayer(const std::shared_ptr<ZVLayeredBitmapLayer>& layer);
    // Removes the sublayer at the index (std::out_of_range past the end) with the
    // content and composite files of it and of its own sublayers; this layer is made
    // dirty and the removed layer is detached.
    void removeObjectFromSublayersAtIndex(std::size_t index);
    // Takes the layer out of the array only: no file is removed, nothing is made
    // dirty and the layer keeps its superlayer.
    void removeSublayer(const std::shared_ptr<ZVLayeredBitmapLayer>& layer);
    // Deletes the composite files of this layer and of every layer above it, and lets
    // go of the package's decoded picture.
    void dirtyLayer();
    // Writes the composite file; true when there is nothing to write.
    bool writeCompositeWithError(platform::Error* error = nullptr);

    // Makes the layers from this one down a tree, as a document read may not give one
    // (it can refer to one layer from two places, or to a layer above it): a layer met a
    // second time is taken out of the later array, and every sublayer's superlayer
    // becomes the layer that holds it. False when something was taken out.
    bool linkSublayerTree();

private:
    bool hasPositiveSize() const;
    bool isSuperlayerOrSelf(const ZVLayeredBitmapLayer* layer) const;
    void removeFilesOfTree() const;
    bool linkSublayerTree(std::unordered_set<const ZVLayeredBitmapLayer*>& seen);

    QString _uuid;
    std::int64_t _type = 0;
    QString _name;
    platform::Size _size;
    platform::Rect _extent;
    std::int32_t _blendMode = 0;
    float _opacity = 0;
    bool _hidden = false;
    bool _locked = false;
    Sublayers _sublayers;
    std::weak_ptr<ZVLayeredBitmapLayer> _superlayer;
    std::weak_ptr<ZVLayeredBitmapImageRep> _imageRep;
};
