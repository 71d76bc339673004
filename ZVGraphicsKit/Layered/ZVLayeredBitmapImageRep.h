#pragma once

// The representation of a layered-bitmap package: a folder with the extension
// "zvlayered" holding "Layers.xml" (the layer tree as an XML object graph whose root
// object is the root layer) and one PNG per layer (see ZVLayeredBitmapLayer). Its
// picture is the composite of the root layer; the file-bitmap machinery (decoder,
// cache, drawing, tiling, encoding) works on the root's cached composite file, which
// is written when first needed.
//
// Referencing a package creates its folder when it is missing and reads its tree (a
// package without a readable "Layers.xml" has one empty root layer "root"); the pixel
// size is the root's size from then on and is never read from the composite file. The
// tree is written only by save().

#include <ZVGraphicsKit/Images/ZVFileBitmapImageRep.h>

#include <Platform/Core/Error.h>

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class ZVLayeredBitmapLayer;

class ZVLayeredBitmapImageRep : public ZVFileBitmapImageRep {
public:
    ZVLayeredBitmapImageRep() = default;   // what decoding starts from

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The folder is laid out (created when missing) and the tree read; null when the URL
    // is not a file URL or the folder cannot be created.
    static std::shared_ptr<ZVLayeredBitmapImageRep> initByReferencingURL(const QUrl& url);
    // The same, then _loadImage.
    static std::shared_ptr<ZVLayeredBitmapImageRep> initWithContentsOfURL(const QUrl& url);

    // Exactly the extension "zvlayered" (case-sensitive).
    static bool canInitWithURL(const QUrl& url);
    static QStringList supportedExtensions();

    std::shared_ptr<ZVLayeredBitmapLayer> rootLayer() const;
    void setRootLayer(const std::shared_ptr<ZVLayeredBitmapLayer>& rootLayer);

    // True when anything exists at the folder path, else whether the folder (with any
    // missing parents) could be created.
    bool initDirectoryLayoutWithError(platform::Error* error = nullptr);
    // Reads "Layers.xml" into the root layer, or makes the default root.
    void readRootLayer();
    // Writes "Layers.xml" (beside the old one, then swapped); true without a root.
    bool writeRootLayerWithError(platform::Error* error = nullptr);
    // Gives the layer and every layer below it this representation.
    void updateLayerImageRep(const std::shared_ptr<ZVLayeredBitmapLayer>& layer);
    // The pixel size becomes the root layer's size.
    void rootLayerChanged();

    // The root layer's composite file.
    QUrl imageURL() const override;
    // The cached picture, else the root's composite file decoded (written first when
    // missing), else the root composited now; null when there is nothing to show.
    QImage CGImage() override;
    // Drops the cache entry and makes the picture again.
    QImage _loadImage() override;
    // Reads the tree when there is none; nothing is read from the composite's header.
    bool _loadImageProperties() override;

    // Writes the tree, and the root's composite file when it is missing.
    bool save(platform::Error* error = nullptr);

    // A new representation by reference to the same package.
    std::shared_ptr<platform::Object> copy() const override;

    // The file bitmap's keys, then "rootLayer". Decoding neither creates nor reads the
    // folder; the pixel size is the coded one.
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

protected:
    bool referenceURL(const QUrl& url) override;

private:
    QString packagePath() const;
    QString layersPath() const;
    std::shared_ptr<ZVLayeredBitmapLayer> m_rootLayer;
};
