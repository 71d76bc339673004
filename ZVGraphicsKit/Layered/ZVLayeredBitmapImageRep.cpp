/*
 * Connects a package folder with a layer tree in memory and shows the root layer's composite as
 * the picture. Creation from a URL runs through referenceURL, which ensures the folder, reads the
 * tree and takes the pixel size from the root; decoding from a coder takes the tree from the coder
 * instead. CGImage works from the cache, then the composite file, then the root itself, and may
 * write that file on the way. The lock guards the root pointer, while decoded data sits in the
 * shared cache under the package's URL, so representations of one package share an entry.
 */
#include <ZVGraphicsKit/Layered/ZVLayeredBitmapImageRep.h>

#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Images/detail/ZVImageRepCacheValue.h>
#include <ZVGraphicsKit/Layered/ZVLayeredBitmapLayer.h>

#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Coder.h>
#include <Platform/Graphics/ImageSource.h>

#include <QDir>
#include <QFileInfo>

namespace {

using ImageValue = ZVImageRepCacheValue<QImage>;
using SourceValue = ZVImageRepCacheValue<std::shared_ptr<platform::ImageSource>>;

const QString PackageExtension = QStringLiteral("zvlayered");
const QString LayersFileName = QStringLiteral("Layers.xml");

}  // namespace

const platform::ClassInfo& ZVLayeredBitmapImageRep::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVLayeredBitmapImageRep, ZVFileBitmapImageRep>("ZVLayeredBitmapImageRep").build();
    return info;
}

std::shared_ptr<ZVLayeredBitmapImageRep> ZVLayeredBitmapImageRep::initByReferencingURL(const QUrl& url)
{
    auto rep = std::make_shared<ZVLayeredBitmapImageRep>();
    return rep->referenceURL(url) ? rep : nullptr;
}

std::shared_ptr<ZVLayeredBitmapImageRep> ZVLayeredBitmapImageRep::initWithContentsOfURL(const QUrl& url)
{
    std::shared_ptr<ZVLayeredBitmapImageRep> rep = initByReferencingURL(url);
    // The result is ignored: a package whose picture cannot be made still gives a representation.
    if (rep)
        rep->_loadImage();
    return rep;
}

bool ZVLayeredBitmapImageRep::referenceURL(const QUrl& url)
{
    // The package is a folder on this computer: nothing else can hold its files.
    if (!url.isLocalFile() || url.toLocalFile().isEmpty() || !ZVFileBitmapImageRep::referenceURL(url))
        return false;
    // Must follow the base class's referenceURL, because the folder path is derived from URL().
    if (!initDirectoryLayoutWithError(nullptr))
        return false;
    if (!rootLayer())
        readRootLayer();
    return true;
}

bool ZVLayeredBitmapImageRep::canInitWithURL(const QUrl& url)
{
    // Looks at the name alone; whether the URL is local is checked in referenceURL. Without the
    // trimming, "a.zvlayered/" would have an empty suffix. "a.b.zvlayered" is accepted,
    // "a.ZVLAYERED" is not.
    QString path = url.path();
    // A folder URL may end in a slash.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return QFileInfo(path).suffix() == PackageExtension;
}

QStringList ZVLayeredBitmapImageRep::supportedExtensions()
{
    return {PackageExtension};
}

std::shared_ptr<ZVLayeredBitmapLayer> ZVLayeredBitmapImageRep::rootLayer() const
{
    std::lock_guard guard(lock());
    return m_rootLayer;
}

// Replaces the pointer alone. The layers' link to this representation and the pixel size are
// brought up to date by updateLayerImageRep and rootLayerChanged.
void ZVLayeredBitmapImageRep::setRootLayer(const std::shared_ptr<ZVLayeredBitmapLayer>& rootLayer)
{
    std::lock_guard guard(lock());
    m_rootLayer = rootLayer;
}

QString ZVLayeredBitmapImageRep::packagePath() const
{
    const QUrl url = URL();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString ZVLayeredBitmapImageRep::layersPath() const
{
    const QString folder = packagePath();
    // The empty check matters because QDir with an empty path means the current directory, which
    // would turn the result into a file there.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(LayersFileName);
}

bool ZVLayeredBitmapImageRep::initDirectoryLayoutWithError(platform::Error* error)
{
    const QString path = packagePath();
    const QFileInfo info(path);
    // exists() follows a link and is false when its target is missing; isSymLink() makes such a
    // link count as present, so no folder is created over it.
    if (!path.isEmpty() && (info.exists() || info.isSymLink()))
        return true;
    if (!path.isEmpty() && QDir().mkpath(path))
        return true;
    const ZVFileIOError failure = ZVFileIOError::fileIOError(ZVFileIOErrorCreateFolder, path);
    ZV_ERROR(QStringLiteral("Can't create directory at %1 - error = %2")
                 .arg(URL().toString(), error ? failure.localizedDescription() : QString()));
    platform::setError(error, failure);
    return false;
}

void ZVLayeredBitmapImageRep::readRootLayer()
{
    ZVLayeredBitmapLayer::registerXMLClassName();
    std::shared_ptr<ZVLayeredBitmapLayer> root;
    const QString path = layersPath();
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        // A root object of another class gives null here, and so ends at the default root just as
        // a missing file does.
        root = ZVXMLUnarchiver::unarchiveObjectWithFile(path, QString(), QString(), nullptr)
                   .objectAs<ZVLayeredBitmapLayer>();
        if (root && !root->linkSublayerTree())
            ZV_ERROR(QStringLiteral("Layers at %1: a layer occurs more than once in the tree; left out where it occurs again").arg(path));
    }
    if (!root)
        root = ZVLayeredBitmapLayer::initWithUUID(ZVLayeredBitmapLayer::RootIdentifier);
    root->setSuperlayer(nullptr);
    // The root is stored before rootLayerChanged, which reads it back through rootLayer() to take
    // its size.
    setRootLayer(root);
    updateLayerImageRep(root);
    rootLayerChanged();
}

bool ZVLayeredBitmapImageRep::writeRootLayerWithError(platform::Error* error)
{
    const std::shared_ptr<ZVLayeredBitmapLayer> root = rootLayer();
    if (!root)
        return true;
    ZVLayeredBitmapLayer::registerXMLClassName();
    const QString path = layersPath();
    // An empty path, which a URL that is not local gives, is reported as a failed write.
    if (path.isEmpty()
        || !ZVXMLArchiver::archiveRootObject(platform::Value(std::static_pointer_cast<platform::Object>(root)), path,
                                             QString(), QString())) {
        ZV_ERROR(QStringLiteral("Can't write layers at %1").arg(QUrl::fromLocalFile(path).toString()));
        platform::setError(error, ZVFileIOError::fileIOError(ZVFileIOErrorWriteData, path));
        return false;
    }
    return true;
}

void ZVLayeredBitmapImageRep::updateLayerImageRep(const std::shared_ptr<ZVLayeredBitmapLayer>& layer)
{
    if (!layer)
        return;
    // shared_from_this() requires that a shared_ptr already owns this object, so a tree cannot be
    // attached from a constructor. The recursion also needs a tree without cycles, which is why
    // both readers call linkSublayerTree first.
    layer->setImageRep(std::static_pointer_cast<ZVLayeredBitmapImageRep>(shared_from_this()));
    for (const std::shared_ptr<ZVLayeredBitmapLayer>& sublayer : layer->sublayers())
        updateLayerImageRep(sublayer);
}

void ZVLayeredBitmapImageRep::rootLayerChanged()
{
    const std::shared_ptr<ZVLayeredBitmapLayer> root = rootLayer();
    // A 640 × 480 root gives the pixel size 640 × 480; without a root it becomes zero.
    setPixelSize(root ? root->size() : platform::Size());
}

QUrl ZVLayeredBitmapImageRep::imageURL() const
{
    const std::shared_ptr<ZVLayeredBitmapLayer> root = rootLayer();
    return root ? root->compositeURL() : QUrl();
}

QImage ZVLayeredBitmapImageRep::CGImage()
{
    // Picture and decoder are both stored under the package's URL, not the composite file's, so
    // one purge() drops the two together.
    const QUrl url = URL();
    if (const auto cached = ImageValue::payloadOf(cachedValue(ZVImageRepCacheImageRefKey, url)))
        return *cached;
    QImage image;
    if (const std::shared_ptr<ZVLayeredBitmapLayer> root = rootLayer()) {
        if (!root->hasCompositeContent()) {
            platform::Error error;
            // A failed write is just a warning, since the root can still be composited in memory
            // below.
            if (!root->writeCompositeWithError(&error))
                ZV_WARN(QStringLiteral("unable to save composite image at %1 : %2").arg(url.toString(), error.localizedDescription()));
        }
        // Asked again because the write above may have failed.
        if (root->hasCompositeContent()) {
            // The composite's own decoder: its header says nothing about the package's
            // size or resolution.
            std::shared_ptr<platform::ImageSource> source;
            if (const auto cachedSource = SourceValue::payloadOf(cachedValue(ZVImageRepCacheImageSourceKey, url)))
                source = *cachedSource;
            if (!source) {
                source = platform::ImageSource::createWithFile(imageURL().toLocalFile());
                if (source)
                    _cacheValue(SourceValue::valueWith(source), ZVImageRepCacheImageSourceKey);
            }
            if (source)
                image = source->createImage();
        }
        // Reached when the composite file could not be written, opened or decoded, for example in
        // a read-only folder.
        if (image.isNull()) {
            if (const std::shared_ptr<ZVImage> composite = root->compositeContent())
                image = composite->CGImage();
        }
    }
    // A failure is not cached, so the next request goes through all the steps again.
    if (image.isNull()) {
        ZV_WARN(QStringLiteral("unable to create CGImage from %1").arg(url.toString()));
        return {};
    }
    _cacheValue(ImageValue::valueWith(image), ZVImageRepCacheImageRefKey);
    return image;
}

QImage ZVLayeredBitmapImageRep::_loadImage()
{
    // The tree is read under the lock too, so that two threads do not both read it.
    std::lock_guard guard(lock());
    if (!rootLayer())
        readRootLayer();
    if (URL().isEmpty()) {
        ZV_ERROR(QStringLiteral("_loadImage called, but no URL"));
        return {};
    }
    // Without this, CGImage would return the cached picture, or decode through the cached decoder,
    // instead of starting afresh.
    purge();
    return CGImage();
}

bool ZVLayeredBitmapImageRep::_loadImageProperties()
{
    std::lock_guard guard(lock());
    // A representation decoded without a root gets its tree here; readRootLayer then also replaces
    // the coded pixel size with the root's.
    if (!rootLayer())
        readRootLayer();
    return rootLayer() != nullptr;
}

bool ZVLayeredBitmapImageRep::save(platform::Error* error)
{
    const bool wroteTree = writeRootLayerWithError(error);
    const std::shared_ptr<ZVLayeredBitmapLayer> root = rootLayer();
    // An existing composite file is left as it is, so the result depends on the tree alone.
    if (!root || root->hasCompositeContent())
        return wroteTree;
    // Tried even when the tree could not be written; success needs both.
    const bool wroteComposite = root->writeCompositeWithError(error);
    // Drops a picture that may have been composited in memory, so that the next request decodes
    // the new file.
    purge();
    return wroteTree && wroteComposite;
}

std::shared_ptr<platform::Object> ZVLayeredBitmapImageRep::copy() const
{
    // Reads "Layers.xml" again, so changes to the tree that were not saved are missing from the
    // copy. Null when the folder is gone and cannot be created again.
    return initByReferencingURL(URL());
}

void ZVLayeredBitmapImageRep::encodeWithCoder(platform::Coder& coder) const
{
    ZVLayeredBitmapLayer::registerXMLClassName();
    ZVFileBitmapImageRep::encodeWithCoder(coder);
    const std::shared_ptr<ZVLayeredBitmapLayer> root = rootLayer();
    // Encodes the tree as it stands in memory, unsaved changes included, or nil without a root.
    coder.encodeObject(root ? platform::Value(std::static_pointer_cast<platform::Object>(root)) : platform::Value(),
                       u"rootLayer");
}

bool ZVLayeredBitmapImageRep::initWithCoder(platform::Coder& coder)
{
    ZVLayeredBitmapLayer::registerXMLClassName();
    if (!ZVFileBitmapImageRep::initWithCoder(coder))
        return false;
    std::shared_ptr<ZVLayeredBitmapLayer> root = coder.decodeObjectOfClass<ZVLayeredBitmapLayer>(u"rootLayer");
    if (root && !root->linkSublayerTree())
        ZV_ERROR(QStringLiteral("Layers of %1: a layer occurs more than once in the tree; left out where it occurs again").arg(URL().toString()));
    if (root)
        root->setSuperlayer(nullptr);
    // rootLayerChanged is deliberately absent from this path, which keeps the coded pixel size. A
    // null root is accepted and stays until _loadImage or _loadImageProperties reads the tree.
    setRootLayer(root);
    updateLayerImageRep(root);
    return true;
}
