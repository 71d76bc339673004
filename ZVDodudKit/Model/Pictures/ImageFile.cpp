/*
 * Builds, copies, archives and guards the record of one picture file. Each accessor takes the
 * field lock for a single read or write and hands values out by copy, so no reference outlives the
 * lock. The lock is not recursive: code that holds it reads the fields directly and must not call
 * the record's own accessors. Decoding rejects strings of the wrong kind and names that
 * isSafeImageFileName refuses, since the name is later joined to a folder.
 */
#include <ZVDodudKit/Model/Pictures/ImageFile.h>

#include <ZVFoundation/Additions/NSString+ZVAdditions.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Coder.h>

#include <QFileInfo>

namespace {

const QString InPackageKey = QStringLiteral("inPackage");
const QString IgnoreImageOrientationKey = QStringLiteral("ignoreImageOrientation");
const QString NameKey = QStringLiteral("name");
const QString PathKey = QStringLiteral("path");
const QString OriginalPathKey = QStringLiteral("originalPath");

// Nil is accepted as an absent string; any other value that is not a string ends the decoding.
QString decodeString(platform::Coder& coder, const QString& key)
{
    const platform::Value value = coder.decodeObjectForKey(key);
    if (!value.isNil() && !value.isString())
        throw platform::DecodingError("a picture record's name or path is not a string");
    return value.toString();
}

}  // namespace

bool ZVDodudModel::isSafeImageFileName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/'))
        return false;
    // Whole components are compared, so "old/a..b.png" passes while "old/../b.png" fails. A
    // doubled or trailing slash, as in "old//b.png" or "old/", leaves an empty part and fails too.
    for (const QStringView part : QStringView(name).split(u'/'))
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    return true;
}

std::shared_ptr<ImageFile> ImageFile::initWithPath(const QString& path)
{
    auto file = std::make_shared<ImageFile>();
    // The record is not shared yet, so its fields can be written without the lock.
    file->_path = path;
    // Goes through the setter for its filter: a temporary path stays in _path, but the original
    // path remains null.
    file->setOriginalPath(path);
    file->_name = QFileInfo(path).fileName();
    return file;
}

std::shared_ptr<ImageFile> ImageFile::initWithName(const QString& name)
{
    auto file = std::make_shared<ImageFile>();
    file->_name = name;
    file->_inPackage = true;
    return file;
}

ImageFile::ImageFile(const ImageFile& other) : platform::Object(other)
{
    // The fields are assigned in the body, not in an initializer list, so that they are all read
    // under one hold of the source's lock and belong together. The new record gets mutexes of its
    // own.
    const std::lock_guard guard(other.m_lock);
    _image = other._image;
    _inPackage = other._inPackage;
    _name = other._name;
    _originalPath = other._originalPath;
    _path = other._path;
    _ignoreImageOrientation = other._ignoreImageOrientation;
}

const platform::ClassInfo& ImageFile::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ImageFile, platform::Object>("ImageFile")
        .property("inPackage", &ImageFile::inPackage, &ImageFile::setInPackage)
        .property("name", &ImageFile::name, &ImageFile::setName)
        .property("path", &ImageFile::path, &ImageFile::setPath)
        .property("originalPath", &ImageFile::originalPath, &ImageFile::setOriginalPath)
        .property("ignoreImageOrientation", &ImageFile::ignoreImageOrientation, &ImageFile::setIgnoreImageOrientation)
        .build();
    return info;
}

std::shared_ptr<platform::Object> ImageFile::copy() const
{
    return std::make_shared<ImageFile>(*this);
}

void ImageFile::encodeWithCoder(platform::Coder& coder) const
{
    const std::lock_guard guard(m_lock);
    // Keeps a null string apart from an empty one in the archive: null is written as nil, empty as
    // a string.
    const auto string = [](const QString& s) { return s.isNull() ? platform::Value() : platform::Value(s); };
    coder.encodeBool(_inPackage, InPackageKey);
    coder.encodeBool(_ignoreImageOrientation, IgnoreImageOrientationKey);
    coder.encodeObject(string(_name), NameKey);
    // A picture of the package lies in the working folder of whoever has the comic open:
    // that path means nothing to the next reader (which joins its own working folder and
    // the name), and would make every save of an unchanged comic differ.
    coder.encodeObject(_inPackage ? platform::Value() : string(_path), PathKey);
    coder.encodeObject(string(_originalPath), OriginalPathKey);
}

bool ImageFile::initWithCoder(platform::Coder& coder)
{
    _inPackage = coder.decodeBoolForKey(InPackageKey);
    _ignoreImageOrientation = coder.decodeBoolForKey(IgnoreImageOrientationKey);
    _name = decodeString(coder, NameKey);
    _path = decodeString(coder, PathKey);
    // Without the key the original path stays as it was. A stored one is assigned directly, so the
    // filter for temporary paths in setOriginalPath does not apply to it.
    if (coder.containsValueForKey(OriginalPathKey))
        _originalPath = decodeString(coder, OriginalPathKey);
    // The name is joined to the working and package folders: it must stay inside them.
    if (!_name.isNull() && !ZVDodudModel::isSafeImageFileName(_name))
        throw platform::DecodingError("a picture record's name leaves its folder");
    return true;
}

QString ImageFile::description() const
{
    // The fields are read directly below; calling name() or path() here would lock the same mutex
    // twice.
    const std::lock_guard guard(m_lock);
    return QStringLiteral("<%1: 0x%2 name:%3 path:%4 originalPath: %5 inPackage:%6>")
        .arg(className(), QString::number(identity(), 16), _name, _path, _originalPath, QString::number(int(_inPackage)));
}

std::shared_ptr<ZVImage> ImageFile::image() const
{
    const std::lock_guard guard(m_lock);
    // The caller gets its own share, so its picture survives a later setImage that replaces or
    // clears it.
    return _image;
}

void ImageFile::setImage(std::shared_ptr<ZVImage> image)
{
    const std::lock_guard guard(m_lock);
    // The previous picture is released while the lock is held; if this was its last owner, it is
    // destroyed there, so its destructor must not call back into this record.
    _image = std::move(image);
}

bool ImageFile::inPackage() const
{
    const std::lock_guard guard(m_lock);
    return _inPackage;
}

void ImageFile::setInPackage(bool inPackage)
{
    const std::lock_guard guard(m_lock);
    _inPackage = inPackage;
}

QString ImageFile::name() const
{
    const std::lock_guard guard(m_lock);
    return _name;
}

void ImageFile::setName(const QString& name)
{
    const std::lock_guard guard(m_lock);
    // Each setter locks for itself. A thread reading between setName and setPath can see the new
    // name with the old path.
    _name = name;
}

QString ImageFile::path() const
{
    const std::lock_guard guard(m_lock);
    return _path;
}

void ImageFile::setPath(const QString& path)
{
    const std::lock_guard guard(m_lock);
    _path = path;
}

QString ImageFile::originalPath() const
{
    const std::lock_guard guard(m_lock);
    return _originalPath;
}

void ImageFile::setOriginalPath(const QString& path)
{
    // A temporary path leaves the earlier value in place instead of clearing it. The test touches
    // no field, so it runs before the lock is taken.
    if (ZVAdditions::isTemporaryPath(path))
        return;
    const std::lock_guard guard(m_lock);
    _originalPath = path;
}

bool ImageFile::ignoreImageOrientation() const
{
    const std::lock_guard guard(m_lock);
    return _ignoreImageOrientation;
}

void ImageFile::setIgnoreImageOrientation(bool ignore)
{
    const std::lock_guard guard(m_lock);
    _ignoreImageOrientation = ignore;
}

std::shared_ptr<ImageFile> ImageFile::substituteImage()
{
    // Initialization of a function's static runs once even when several threads arrive together.
    // All callers share this one record, so a change made through any of the pointers shows
    // everywhere; take a copy() to alter it.
    static const std::shared_ptr<ImageFile> substitute = [] {
        const QString path = platform::Bundle::mainBundle().pathForResource(QStringLiteral("question-mark"), QStringLiteral("png"));
        std::shared_ptr<ImageFile> file = initWithPath(path);
        file->setImage(ZVImage::initByReferencingFile(path));
        return file;
    }();
    return substitute;
}
