#pragma once

// What the image browser asks for its items; every request is required.

#include <QString>

#include <cstddef>
#include <memory>

class ZVImageBrowser;

namespace platform {
class Image;
}

class ZVImageBrowserDataSource {
public:
    virtual ~ZVImageBrowserDataSource() = default;
    virtual std::size_t numberOfItemsInImageBrowser(ZVImageBrowser& browser) = 0;
    // May be null: the item then shows only its card or frame.
    virtual std::shared_ptr<platform::Image> imageBrowserImageForItemAtIndex(ZVImageBrowser& browser, std::size_t index) = 0;
    virtual QString imageBrowserLabelForItemAtIndex(ZVImageBrowser& browser, std::size_t index) = 0;
};
