#pragma once

// What a model object holds when it shows a picture: the picture's image identifier and
// the picture store that resolves it, plus a use count. Stored as its identifier only; a
// decoded handle has no store until its holder is reconnected to a comic, which then
// hands out the store's own handle for the identifier.
//
// Holders count themselves with use and unuse; the store forgets pictures that no
// holder counts when a document is opened.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class ImageManager;
class ZVImage;

class ImageHandle : public platform::Object {
public:
    ImageHandle() = default;
    // initWithManager:andID: (the store is not retained).
    ImageHandle(const std::shared_ptr<ImageManager>& manager, const QString& imageID);
    // The same store and identifier; the use count and the shipped-picture mark start afresh.
    ImageHandle(const ImageHandle& other);
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    std::shared_ptr<platform::Object> copy() const override;
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

    // Not equal to anything but a handle. Two handles that both have a store are equal
    // when it is the same store and the identifiers are equal; otherwise equal identifiers
    // suffice (a decoded handle equals the store's handle of its identifier).
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
    QString description() const override;

    std::shared_ptr<ImageManager> manager() const { return _manager.lock(); }
    const QString& imageID() const { return _imageID; }

    void use() { ++_users; }
    void unuse() { --_users; }
    bool isUsed() const { return _users > 0; }

    // Set on handles of pictures shipped with the application.
    bool isBundledImage() const { return _isBundledImage; }
    void setIsBundledImage(bool flag) { _isBundledImage = flag; }

    // The store's answers for the identifier; null without a store.
    // Where the picture's file is now.
    QString path() const;
    QString originalPath() const;
    QString name() const;
    // The file to read (the working file for a picture of the package).
    QString imagePath() const;
    // The picture, loaded at the first request, or the substitute picture.
    std::shared_ptr<ZVImage> image() const;

private:
    QString _imageID;
    std::weak_ptr<ImageManager> _manager;
    bool _isBundledImage = false;
    // Copies of elements drawn on worker threads count and uncount shared handles.
    std::atomic<std::int32_t> _users = 0;
};
