/*
 * Builds a comic that has a page format of its own but takes its styles and pictures from a source
 * comic, which it holds strongly so that the source stays alive as long as the proxy does.
 */
#include <ZVDodudKit/Model/Dodud/ProxyDodud.h>

#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

const platform::ClassInfo& ProxyDodud::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ProxyDodud, Dodud>("ProxyDodud").build();
    return info;
}

std::shared_ptr<ProxyDodud> ProxyDodud::proxyWithPageSize(platform::Size size, const std::shared_ptr<Dodud>& original)
{
    auto proxy = std::make_shared<ProxyDodud>();
    proxy->initWithPageFormat(*original->pageFormat());
    // The format is not applied again: what was sized from it keeps the source's size.
    proxy->pageFormat()->setSize(size);
    proxy->_originalDodud = original;
    // Must run before setStylesheet: afterwards stylesheet() would hand back the source's sheet
    // and this would clean that one instead.
    if (const std::shared_ptr<Stylesheet> own = proxy->stylesheet())
        own->clean();
    proxy->setStylesheet(original->stylesheet());
    return proxy;
}

std::shared_ptr<ImageManager> ProxyDodud::imageManager() const
{
    return _originalDodud ? _originalDodud->imageManager() : Dodud::imageManager();
}
