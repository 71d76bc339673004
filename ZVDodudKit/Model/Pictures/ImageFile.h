#pragma once

// The picture store's record of one picture file: its name, where the file is now and
// where it was first taken from, whether it belongs to the document package (then it
// lives in the store's working image folder under its name), and the picture once the
// store has loaded it. Stored in documents and on the pasteboard; the picture never is.
//
// Records are shared with the element copies that worker threads draw, and a picture is
// loaded at its first request from whichever thread asks: every field is read and
// written under the record's own lock, and the store loads a record's picture inside
// `loadLock()`, so that concurrent first requests load it once.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>

#include <QString>

#include <memory>
#include <mutex>

class ZVImage;

class ImageFile : public platform::Object {
public:
    // Every field empty or off.
    ImageFile() = default;
    // An external record of the file: the name is the path's last component; the path is
    // also the original path unless it is temporary.
    static std::shared_ptr<ImageFile> initWithPath(const QString& path);
    // A record of the package: the file of that name in the working image folder. It has
    // no path until the store sets one.
    static std::shared_ptr<ImageFile> initWithName(const QString& name);
    // The same fields (the picture is shared); used when a record from another comic or
    // the pasteboard is taken into a store.
    ImageFile(const ImageFile& other);
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override;

    // "inPackage", "ignoreImageOrientation", "name", "path", "originalPath".
    void encodeWithCoder(platform::Coder& coder) const override;
    // A name that would leave the folders it is joined to (absolute, or with a ".."
    // component) or a value of the wrong kind drops the record.
    bool initWithCoder(platform::Coder& coder) override;
    QString description() const override;

    // Null until loaded; a null picture makes the next request load it again.
    std::shared_ptr<ZVImage> image() const;
    void setImage(std::shared_ptr<ZVImage> image);
    bool inPackage() const;
    void setInPackage(bool inPackage);
    QString name() const;
    void setName(const QString& name);
    QString path() const;
    void setPath(const QString& path);
    QString originalPath() const;
    // A temporary path (the temporary folder, "/tmp", a photo library) is not recorded.
    void setOriginalPath(const QString& path);
    bool ignoreImageOrientation() const;
    void setIgnoreImageOrientation(bool ignore);

    // Held by the store while it loads or reconnects the record's picture.
    std::mutex& loadLock() const { return m_loadLock; }

    // The record whose picture ("question-mark.png" among the resources) stands in for
    // every picture that cannot be loaded; one for the process.
    static std::shared_ptr<ImageFile> substituteImage();

private:
    mutable std::mutex m_lock;       // the fields
    mutable std::mutex m_loadLock;   // a load in progress
    std::shared_ptr<ZVImage> _image;
    bool _inPackage = false;
    QString _name;
    QString _originalPath;
    QString _path;
    bool _ignoreImageOrientation = false;
};

namespace ZVDodudModel {

// Whether a record's name may be joined to a folder: not empty, not absolute, and no
// component that is empty, "." or ".." (older documents keep pictures in subfolders, so a
// name may hold "/").
bool isSafeImageFileName(const QString& name);

}  // namespace ZVDodudModel
