#pragma once

// One entry of the picture's ordered list of representation kinds: how the kind answers
// for a URL and how it is made. ZVImage asks the entries in their fixed order (file
// bitmap, memory bitmap, layered package, PDF page); a kind joins the list in
// ZVImage.cpp when it exists.

#include <QStringList>
#include <QUrl>

#include <memory>

class ZVImageRep;

struct ZVImageRepFactory {
    bool (*canInitWithURL)(const QUrl& url) = nullptr;
    QStringList (*supportedExtensions)() = nullptr;
    // Keeps the URL and decodes nothing; null when the kind cannot be made for it (or is
    // never made from a URL).
    std::shared_ptr<ZVImageRep> (*initByReferencingURL)(const QUrl& url) = nullptr;

    // The entry of a representation class T, from its static members of those names.
    template <class T>
    static ZVImageRepFactory of()
    {
        ZVImageRepFactory f;
        f.canInitWithURL = &T::canInitWithURL;
        f.supportedExtensions = &T::supportedExtensions;
        if constexpr (requires(const QUrl& url) { T::initByReferencingURL(url); })
            f.initByReferencingURL = [](const QUrl& url) -> std::shared_ptr<ZVImageRep> {
                return T::initByReferencingURL(url);
            };
        return f;
    }
};
