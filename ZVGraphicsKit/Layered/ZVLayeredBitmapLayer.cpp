/*
 * Keeps a tree of layers whose pixels live as PNG files in a package folder, and flattens it on
 * demand. Files are located through storageURL, which climbs the superlayer links until a layer
 * with a live image rep is found, so a layer must be attached before its files can be read or
 * written. compositeContent returns the cached composite file or draws the layer's own picture and
 * then its sublayers' composites, recursively. Content updates, insertion and removal by index
 * call dirtyLayer to drop the cached files up to the root; the plain setters and removeSublayer do
 * not, so cached composites outlive such changes until it is called.
 */
#include <ZVGraphicsKit/Layered/ZVLayeredBitmapLayer.h>

#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Layered/ZVLayeredBitmapImageRep.h>

#include <ZVFoundation/Additions/NSFileManager+ZVPortability.h>
#include <ZVFoundation/Additions/NSString+ZVAdditions.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Coder.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

using namespace ZVGraphicsKit;

using platform::Rect;
using platform::Size;

const QString ZVLayeredBitmapLayer::RootIdentifier = QStringLiteral("root");

namespace {

// Carries its own hyphen, and compositeURL puts another before it, so the root's file is
// root--composite.png. With another name, composites already in a package would no longer be
// found, nor deleted by dirtyLayer.
const QString CompositeSuffix = QStringLiteral("-composite");
const QString PNGExtension = QStringLiteral("png");

platform::AffineTransform platformTransform(const ZVAffineTransform& t)
{
    const ZVAffineTransformStruct& m = t.transformStruct();
    return platform::AffineTransform(m.a, m.b, m.c, m.d, m.tx, m.ty);
}

// Draws the picture upright into `rect` of a context whose y axis points down: the
// context is turned over about the rect for the draw, so the picture's first row
// lands at the rect's top as its file shows it.
void drawUprightInFlippedContext(platform::GraphicsContext& context, ZVImage& picture, const Rect& rect,
                                 const platform::ValueMap& options)
{
    context.saveGState();
    // Mirroring about the centre keeps the rect on itself: for y from 10 to 30 the centre is 20,
    // so 10 goes to 30 and 30 to 10. The save and restore around it keep the flip from reaching
    // the next picture drawn.
    context.concatCTM(platformTransform(ZVAffineTransform::transformToScaleXBy(1, -1, ZVCenterOfRect(rect))));
    picture.drawInRect(rect, options);
    context.restoreGState();
}

// A picture by reference to the file, when the file holds a valid one.
std::shared_ptr<ZVImage> validPictureAt(const QUrl& url)
{
    std::shared_ptr<ZVImage> picture = ZVImage::initByReferencingURL(url);
    // A file that exists but holds no valid picture gives null, which lets compositeContent fall
    // back to drawing afresh.
    if (picture && picture->isValid())
        return picture;
    return nullptr;
}

// A layer's files are plain files of the package folder. Anything else found under a
// layer's file name (a link above all, which could lead out of the package) is neither
// read nor written through.
bool plainFileExistsAt(const QUrl& url)
{
    if (url.isEmpty())
        return false;
    const QFileInfo info(url.toLocalFile());
    // isFile follows a link and would accept one that leads to a file, so links have to be ruled
    // out separately.
    return !info.isSymLink() && info.isFile();
}

// Writing replaces a link under the name by a file of the package.
void removeLinkAt(const QString& path)
{
    // isSymLink looks at the link itself, so one whose target is gone is caught too; removing it
    // leaves the target alone.
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
}

// Removes the file at the URL, if any, ignoring failures.
void removeFileAt(const QUrl& url)
{
    // A missing file is the normal case here: dirtyLayer calls this whether or not a composite was
    // ever written.
    if (!url.isEmpty())
        QFile::remove(url.toLocalFile());
}

}  // namespace

ZVLayeredBitmapLayer::ZVLayeredBitmapLayer() = default;
ZVLayeredBitmapLayer::~ZVLayeredBitmapLayer() = default;

std::shared_ptr<ZVLayeredBitmapLayer> ZVLayeredBitmapLayer::initWithUUID(const QString& uuid)
{
    auto layer = std::make_shared<ZVLayeredBitmapLayer>();
    // Only a null string asks for a new UUID. An empty one is kept as given, and since
    // isValidIdentifier refuses it, that layer has no files. The size is not set here either, and
    // compositeContent gives nothing until it is positive.
    layer->_uuid = uuid.isNull() ? ZVAdditions::stringWithUUID() : uuid;
    layer->_opacity = 1.0f;
    layer->_extent = Rect::null();
    return layer;
}

std::shared_ptr<ZVLayeredBitmapLayer> ZVLayeredBitmapLayer::emptyLayer()
{
    return initWithUUID(QString());
}

bool ZVLayeredBitmapLayer::isValidIdentifier(QStringView identifier)
{
    // The comparison is case-sensitive: "Root" is refused, although UUID digits may have either
    // case.
    if (identifier == RootIdentifier)
        return true;
    // 8-4-4-4-12 hexadecimal digits: nothing that could name a path.
    if (identifier.size() != 36)
        return false;
    for (qsizetype i = 0; i < identifier.size(); ++i) {
        const char16_t c = identifier[i].unicode();
        // The positions follow from the group lengths: 8, then 8 + 1 + 4 = 13, 18 and 23, which
        // leaves 12 digits at 24 to 35. Together that is 32 digits and 4 hyphens, the 36 checked
        // above.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphen ? c != u'-' : !hex)
            return false;
    }
    return true;
}

void ZVLayeredBitmapLayer::registerXMLClassName()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Writing looks up the name by class and reading the class by name, so both registrations
        // must use the same string or written layers could not be read back.
        const QString elementName = QStringLiteral("bitmap-layer");
        ZVXMLArchiver::setClassName(elementName, staticClassInfo());
        ZVXMLUnarchiver::setClass(&staticClassInfo(), elementName);
    });
}

const platform::ClassInfo& ZVLayeredBitmapLayer::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVLayeredBitmapLayer, platform::Object>("ZVLayeredBitmapLayer")
            .property("uuid", &ZVLayeredBitmapLayer::uuid, &ZVLayeredBitmapLayer::setUuid)
            .property("type", &ZVLayeredBitmapLayer::type, &ZVLayeredBitmapLayer::setType)
            .property("name", &ZVLayeredBitmapLayer::name, &ZVLayeredBitmapLayer::setName)
            .property("size", &ZVLayeredBitmapLayer::size, &ZVLayeredBitmapLayer::setSize)
            .property("extent", &ZVLayeredBitmapLayer::extent, &ZVLayeredBitmapLayer::setExtent)
            .property("blendMode", &ZVLayeredBitmapLayer::blendMode, &ZVLayeredBitmapLayer::setBlendMode)
            .property("opacity", &ZVLayeredBitmapLayer::opacity, &ZVLayeredBitmapLayer::setOpacity)
            .property("hidden", &ZVLayeredBitmapLayer::isHidden, &ZVLayeredBitmapLayer::setHidden)
            .property("locked", &ZVLayeredBitmapLayer::isLocked, &ZVLayeredBitmapLayer::setLocked)
            .property("superlayer", &ZVLayeredBitmapLayer::superlayer)
            .build();
    return info;
}

// ---- Coding

void ZVLayeredBitmapLayer::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeObject(platform::Value(_uuid), u"uuid");
    // A null name is written as a nil value and read back as null, which keeps it distinct from an
    // empty name.
    coder.encodeObject(_name.isNull() ? platform::Value() : platform::Value(_name), u"name");
    coder.encodeInteger(_type, u"type");
    coder.encodeInteger(_blendMode, u"blendMode");
    coder.encodeBool(_hidden, u"hidden");
    coder.encodeFloat(_opacity, u"opacity");
    encodeZVSize(coder, _size, u"size");
    encodeZVRect(coder, _extent, u"extent");
    platform::ValueList sublayers;
    for (const std::shared_ptr<ZVLayeredBitmapLayer>& layer : _sublayers)
        sublayers.append(platform::Value(std::static_pointer_cast<platform::Object>(layer)));
    coder.encodeObject(platform::Value(sublayers), u"sublayers");
    // The superlayer owns this layer and not the reverse, so the link back up is only a
    // conditional reference.
    coder.encodeConditionalObject(_superlayer.lock(), u"superlayer");
}

bool ZVLayeredBitmapLayer::initWithCoder(platform::Coder& coder)
{
    // The identifier is checked before anything below the layer is read: a refused
    // layer takes its whole subtree with it.
    const QString uuid = coder.decodeObjectForKey(u"uuid").toString();
    // A missing identifier decodes to an empty string and is refused here as well.
    if (!isValidIdentifier(uuid)) {
        ZV_ERROR(QStringLiteral("Refusing layer with identifier \"%1\": not a UUID or \"%2\"").arg(uuid, RootIdentifier));
        throw platform::DecodingError("layer identifier is not a UUID or \"root\"");
    }
    _uuid = uuid;
    const platform::Value name = coder.decodeObjectForKey(u"name");
    _name = name.isNil() ? QString() : name.toString();
    _type = coder.decodeIntegerForKey(u"type");
    _blendMode = coder.decodeIntForKey(u"blendMode");
    _hidden = coder.decodeBoolForKey(u"hidden");
    _opacity = coder.decodeFloatForKey(u"opacity");
    _size = decodeZVSizeForKey(coder, u"size");
    _extent = decodeZVRectForKey(coder, u"extent");
    _sublayers.clear();
    const platform::Value sublayers = coder.decodeObjectForKey(u"sublayers");   // held: toList() refers into it
    for (const platform::Value& member : sublayers.toList()) {
        // Members that are nil or of another class are dropped without an error.
        if (auto layer = member.objectAs<ZVLayeredBitmapLayer>())
            _sublayers.push_back(std::move(layer));
    }
    // This link is whatever the document says and need not name the layer whose array holds this
    // one; linkSublayerTree sets it from the arrays for the layers below its start. Decoding sets
    // no image rep, so storageURL stays empty until this layer or one above it gets one.
    _superlayer = coder.decodeObjectOfClass<ZVLayeredBitmapLayer>(u"superlayer");
    return true;
}

QString ZVLayeredBitmapLayer::description() const
{
    QStringList sublayers;
    // The recursion goes down only. The superlayer is printed as an address, since describing it
    // would lead back here without end.
    for (const std::shared_ptr<ZVLayeredBitmapLayer>& layer : _sublayers)
        sublayers << layer->description();
    const Rect& e = _extent;
    return QStringLiteral("%1 - name : %2 - extent : {{%3, %4}, {%5, %6}} - superlayer : %7 - sublayers : (%8)")
        .arg(Object::description(), _name.isNull() ? QStringLiteral("(null)") : _name)
        .arg(e.origin.x)
        .arg(e.origin.y)
        .arg(e.size.width)
        .arg(e.size.height)
        .arg(QStringLiteral("0x%1").arg(quintptr(_superlayer.lock().get()), 0, 16))
        .arg(sublayers.join(QStringLiteral(", ")));
}

// ---- Derived

float ZVLayeredBitmapLayer::dpi() const
{
    if (std::shared_ptr<ZVLayeredBitmapImageRep> rep = imageRep()) {
        const float dpiX = float(rep->dpiX());
        // A resolution of 0 counts as unknown and the search goes on upward. If nothing is found
        // it ends at 72, which makes the scale in compositeContent 72 / 72 = 1.
        if (dpiX != 0)
            return dpiX;
    }
    if (std::shared_ptr<ZVLayeredBitmapLayer> parent = superlayer()) {
        const float dpi = parent->dpi();
        if (dpi != 0)
            return dpi;
    }
    return 72.0f;
}

QUrl ZVLayeredBitmapLayer::storageURL() const
{
    // The nearest rep decides, even when its URL is empty. The reference is weak, so a rep that is
    // gone counts as none and the search climbs on.
    if (std::shared_ptr<ZVLayeredBitmapImageRep> rep = imageRep())
        return rep->URL();
    if (std::shared_ptr<ZVLayeredBitmapLayer> parent = superlayer())
        return parent->storageURL();
    return QUrl();
}

QUrl ZVLayeredBitmapLayer::contentURL() const
{
    const QUrl folder = storageURL();
    // Checked at each use, because setUuid and initWithUUID take any text. An identifier such as
    // "a/b" would otherwise name a file in another folder.
    if (folder.isEmpty() || !isValidIdentifier(_uuid))
        return QUrl();
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(_uuid + u'.' + PNGExtension));
}

QUrl ZVLayeredBitmapLayer::compositeURL() const
{
    const QUrl folder = storageURL();
    if (folder.isEmpty() || !isValidIdentifier(_uuid))
        return QUrl();
    // "%@-%@" of the identifier and "-composite": two hyphens stand between them.
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(_uuid + u'-' + CompositeSuffix + u'.' + PNGExtension));
}

bool ZVLayeredBitmapLayer::hasContent() const
{
    return plainFileExistsAt(contentURL());
}

bool ZVLayeredBitmapLayer::hasCompositeContent() const
{
    return plainFileExistsAt(compositeURL());
}

std::shared_ptr<ZVImage> ZVLayeredBitmapLayer::content() const
{
    // Asked first so that a link is turned down before a picture is made from it.
    if (!hasContent())
        return nullptr;
    return validPictureAt(contentURL());
}

Rect ZVLayeredBitmapLayer::compositeExtent() const
{
    // The root's size is a fixed canvas, so whatever its sublayers have beyond it is cut off. A
    // layer without a superlayer is treated the same way, whatever its extent.
    if (!superlayer())
        return Rect(0, 0, _size.width, _size.height);
    Rect extent = _extent;
    // All extents share one coordinate system; none is relative to its superlayer's origin. An
    // extent of (0, 0, 10, 10) with a sublayer at (20, 5, 10, 10) gives (0, 0, 30, 15). Hidden
    // sublayers count too, though they are not drawn.
    for (const std::shared_ptr<ZVLayeredBitmapLayer>& layer : _sublayers)
        extent = extent.unionWith(layer->compositeExtent());
    return extent;
}

bool ZVLayeredBitmapLayer::hasPositiveSize() const
{
    return _size.width > 0 && _size.height > 0;
}

std::shared_ptr<ZVImage> ZVLayeredBitmapLayer::compositeContent() const
{
    // Asked before the cache, so a hidden layer gives null even while its composite file is still
    // there. The size tested is the layer's own, not its extent.
    if (_hidden || !hasPositiveSize())
        return nullptr;
    if (hasCompositeContent()) {
        if (std::shared_ptr<ZVImage> cached = validPictureAt(compositeURL()))
            return cached;
    }
    const Rect e = compositeExtent();
    if (e.isEmpty())
        return nullptr;

    // Extents are in units of 1/72 inch and the picture in pixels: at 144 dpi the factor is 2, and
    // an extent of 100 by 50 becomes a picture of 200 by 100.
    const double f = dpi() / 72.0;
    const Rect d(0, 0, e.size.width * f, e.size.height * f);
    auto picture = ZVImage::initWithCGSize(d.size);
    // Has to be read before lockFocus, which is what changes the current context; the comparison
    // below depends on it.
    platform::GraphicsContext* outer = platform::GraphicsContext::current();
    picture->lockFocus();
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    // A picture too large for a bitmap leaves the outer context current (it may be the
    // superlayer's composite, being drawn): nothing may be drawn into that.
    const bool focused = context && context != outer;
    if (focused) {
        context->saveGState();
        // From here on, drawing is in the layer's extent coordinates with y down.
        context->concatCTM(platformTransform(ZVAffineTransform::transformToScaleXBy(1, -1, ZVCenterOfRect(d))));
        // The transform added last applies to points first: extent to picture, then the flip. With
        // e = (10, 20, 100, 50) and d = (0, 0, 200, 100), the corner (10, 20) goes to (0, 0) and
        // then to (0, 100), the top left of a context whose y axis points up.
        context->concatCTM(platformTransform(ZVAffineTransform::transformFromRect(e, d)));
        // The layer's own pixels go first, beneath its sublayers, and fill only _extent, which can
        // be smaller than the composite's area.
        if (std::shared_ptr<ZVImage> own = content())
            drawUprightInFlippedContext(*context, *own, _extent, platform::ValueMap());
        for (const std::shared_ptr<ZVLayeredBitmapLayer>& layer : _sublayers) {
            if (layer->isHidden())
                continue;
            if (std::shared_ptr<ZVImage> composite = layer->compositeContent()) {
                // Opacity and blend mode are applied as the sublayer is drawn into its parent and
                // are not part of its own composite. Changing them therefore makes the composites
                // above it stale, but not the sublayer's own file.
                const platform::ValueMap options{
                    {ZVImageDrawingAlphaKey, platform::Value(layer->opacity())},
                    {ZVImageDrawingBlendModeKey, platform::Value(int(layer->blendMode()))},
                };
                // The composite covers the sublayer's whole compositeExtent; drawing it into the
                // plain extent would squeeze it whenever deeper layers reach further out.
                drawUprightInFlippedContext(*context, *composite, layer->compositeExtent(), options);
            }
        }
        context->restoreGState();
    }
    // Balances lockFocus even when nothing was drawn. The result is then null instead of a blank
    // picture, which a caller could store as the composite.
    picture->unlockFocus();
    return focused ? picture : nullptr;
}

// ---- Editing

bool ZVLayeredBitmapLayer::updateContentWithImage(ZVImage* image, const Rect& extent, platform::Error* error)
{
    // Set before any file work, so the new extent stays even if writing fails.
    _extent = extent;
    const QUrl url = contentURL();
    const QString path = url.toLocalFile();
    // Stays false when there is no image and no content file to remove; in that case the error is
    // not set.
    bool ok = false;
    if (url.isEmpty()) {
        ZV_ERROR(QStringLiteral("Layer \"%1\" has no content file: no package, or not a UUID or \"%2\"").arg(_uuid, RootIdentifier));
        platform::setError(error, ZVFileIOError::fileIOError(image ? ZVFileIOErrorWriteData : ZVFileIOErrorRemoveItem, path));
    } else if (image) {
        removeLinkAt(path);
        ok = image->writeToFile(path);
        if (!ok) {
            ZV_ERROR(QStringLiteral("Error writing content image at path %1").arg(path));
            platform::setError(error, ZVFileIOError::fileIOError(ZVFileIOErrorWriteData, path));
        }
    } else if (hasContent()) {
        ok = ZVPortability::zvRemoveItemAtPath(path, error);
        if (!ok)
            ZV_ERROR(QStringLiteral("Error removing content image at path %1").arg(path));
    }
    // Needed after a failure too, since the extent has already changed and the cached composites
    // show the old one.
    dirtyLayer();
    return ok;
}

bool ZVLayeredBitmapLayer::isSuperlayerOrSelf(const ZVLayeredBitmapLayer* layer) const
{
    // Each step holds a strong reference, because the superlayer links are weak. The walk relies
    // on those links ending at a layer that has none, and shared_from_this needs this layer to be
    // owned by a shared_ptr.
    for (std::shared_ptr<const ZVLayeredBitmapLayer> l = std::static_pointer_cast<const ZVLayeredBitmapLayer>(shared_from_this());
         l; l = l->superlayer()) {
        if (l.get() == layer)
            return true;
    }
    return false;
}

void ZVLayeredBitmapLayer::insertObjectInSublayersAtIndex(const std::shared_ptr<ZVLayeredBitmapLayer>& layer, std::size_t index)
{
    if (!layer)
        throw std::invalid_argument("insertObjectInSublayersAtIndex: no layer");
    // An index equal to the count is allowed and appends. The checks all come before the first
    // change, so a throw leaves both layers as they were.
    if (index > _sublayers.size())
        throw std::out_of_range("insertObjectInSublayersAtIndex: index beyond the sublayers");
    // A layer above this one would make the tree a loop.
    if (isSuperlayerOrSelf(layer.get()))
        throw std::invalid_argument("insertObjectInSublayersAtIndex: the layer is this layer or above it");
    // Only the inserted layer is given the rep; layers below it that have none find the folder by
    // climbing. No file is moved or copied, and the layer is not taken out of an array that
    // already holds it.
    layer->setImageRep(imageRep());
    layer->setSuperlayer(std::static_pointer_cast<ZVLayeredBitmapLayer>(shared_from_this()));
    _sublayers.insert(_sublayers.begin() + std::ptrdiff_t(index), layer);
    dirtyLayer();
}

void ZVLayeredBitmapLayer::addSublayer(const std::shared_ptr<ZVLayeredBitmapLayer>& layer)
{
    // Sublayers are drawn in array order, so the end of the array is the top.
    insertObjectInSublayersAtIndex(layer, _sublayers.size());
}

void ZVLayeredBitmapLayer::removeFilesOfTree() const
{
    removeFileAt(contentURL());
    removeFileAt(compositeURL());
    // Each sublayer without a rep finds the folder by climbing through this layer, so the links
    // must still be in place while this runs.
    for (const std::shared_ptr<ZVLayeredBitmapLayer>& layer : _sublayers)
        layer->removeFilesOfTree();
}

void ZVLayeredBitmapLayer::removeObjectFromSublayersAtIndex(std::size_t index)
{
    if (index >= _sublayers.size())
        throw std::out_of_range("removeObjectFromSublayersAtIndex: index beyond the sublayers");
    // Kept alive (and attached, so that its files can still be found) until done.
    const std::shared_ptr<ZVLayeredBitmapLayer> removed = _sublayers[index];
    _sublayers.erase(_sublayers.begin() + std::ptrdiff_t(index));
    removed->removeFilesOfTree();
    dirtyLayer();
    removed->setSuperlayer(nullptr);
}

void ZVLayeredBitmapLayer::removeSublayer(const std::shared_ptr<ZVLayeredBitmapLayer>& layer)
{
    // Compares pointers, not identifiers; a layer that is not in the array is ignored.
    auto it = std::find(_sublayers.begin(), _sublayers.end(), layer);
    if (it != _sublayers.end())
        _sublayers.erase(it);
}

void ZVLayeredBitmapLayer::dirtyLayer()
{
    // With a root holding B and B holding C, a change in C deletes the composites of C, B and the
    // root, and the purge comes last, at the top. Composites of siblings stay, as nothing in them
    // has changed.
    removeFileAt(compositeURL());
    if (std::shared_ptr<ZVLayeredBitmapLayer> parent = superlayer())
        parent->dirtyLayer();
    else if (std::shared_ptr<ZVLayeredBitmapImageRep> rep = imageRep())
        rep->purge();   // the package's decoded picture is the root's composite
}

bool ZVLayeredBitmapLayer::writeCompositeWithError(platform::Error* error)
{
    if (!hasPositiveSize())
        return true;
    std::shared_ptr<ZVImage> composite = compositeContent();
    // A hidden layer or one with an empty composite extent ends here, and having no picture to
    // write counts as success.
    if (!composite)
        return true;
    const QUrl url = compositeURL();
    const QString path = url.toLocalFile();
    if (!url.isEmpty())
        removeLinkAt(path);
    // No folder or a refused identifier is an error here, unlike having nothing to show: there is
    // a picture, but no place for it.
    if (url.isEmpty() || !composite->writeToFile(path)) {
        ZV_ERROR(QStringLiteral("Error writing composite image at path %1").arg(path));
        platform::setError(error, ZVFileIOError::fileIOError(ZVFileIOErrorWriteData, path));
        return false;
    }
    return true;
}

bool ZVLayeredBitmapLayer::linkSublayerTree()
{
    // Starting with this layer in the set means a reference back to it from below is taken out as
    // well. Its own superlayer link is left alone.
    std::unordered_set<const ZVLayeredBitmapLayer*> seen{this};
    return linkSublayerTree(seen);
}

bool ZVLayeredBitmapLayer::linkSublayerTree(std::unordered_set<const ZVLayeredBitmapLayer*>& seen)
{
    // In document order, so that a layer stays where it was read first.
    bool wasTree = true;
    const auto self = std::static_pointer_cast<ZVLayeredBitmapLayer>(shared_from_this());
    for (auto it = _sublayers.begin(); it != _sublayers.end();) {
        // Layers are told apart by address, depth first. If the root holds A and B, and A also
        // holds B, then B is met under A, stays there and leaves the root's array, and the result
        // is false.
        if (!seen.insert(it->get()).second) {
            // erase returns the next element, hence no increment on this path. The layer itself
            // lives on, held by the array in which it was met first.
            it = _sublayers.erase(it);
            wasTree = false;
            continue;
        }
        (*it)->_superlayer = self;
        // The recursive call stands left of the && so that it runs even when wasTree is already
        // false; the other way round, later subtrees would stay unlinked after the first removal.
        wasTree = (*it)->linkSublayerTree(seen) && wasTree;
        ++it;
    }
    return wasTree;
}
