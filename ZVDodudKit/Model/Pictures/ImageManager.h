#pragma once

// A comic's picture store, as far as styles and elements use it: the store's own handle
// for an identifier, the tracking of a picture file, and where a picture's file is. The
// store itself (picture records, the working folder, loading and saving) implements
// these; until it exists, a comic may be given any store that does.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Error.h>
#include <Platform/Core/Object.h>

#include <QString>

#include <memory>

class ImageHandle;

class ImageManager : public platform::Object {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The store's shared handle for the identifier (a fresh handle for a picture shipped
    // with the application); null for an identifier it knows nothing of.
    virtual std::shared_ptr<ImageHandle> handleForID(const QString& imageID) = 0;
    // Takes the picture at the path into the store; null, with the error filled, when it
    // cannot.
    virtual std::shared_ptr<ImageHandle> trackImageAtLocation(const QString& path, platform::Error* error) = 0;
    // Where the picture's file is now; null when the store does not know it.
    virtual QString pathForID(const QString& imageID) const = 0;
};
