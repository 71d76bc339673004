#pragma once

// A comic for previews (the style thumbnails): it borrows the stylesheet and the picture
// store of its source comic and has no undo manager.

#include <ZVDodudKit/Model/Dodud/Dodud.h>

class ProxyDodud : public Dodud {
public:
    ProxyDodud() = default;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // initWithPageSize:originalDodud: a comic on the source's page format whose own copy
    // of the format takes the size (the page rect, master page and template page keep the
    // source's size), using the source's stylesheet as it is (still linked to the source).
    static std::shared_ptr<ProxyDodud> proxyWithPageSize(platform::Size size, const std::shared_ptr<Dodud>& original);

    const std::shared_ptr<Dodud>& originalDodud() const { return _originalDodud; }
    // The source comic's picture store.
    std::shared_ptr<ImageManager> imageManager() const override;

private:
    std::shared_ptr<Dodud> _originalDodud;
};
