#pragma once

// What the page imager's tests draw: a comic page with three panels holding photos, a
// balloon of two bubbles with a tail, a caption, lettering, a star, a faded group, and
// a master page with a stripe and a caption under every page.

#include <tests/ZVDodudKit/Model/Drawing/DrawingTestSupport.h>

#include <ZVDodudKit/Model/Pages/Page.h>

#include <memory>

namespace imagertest {

struct ImagerTestComic {
    ImagerTestComic();
    std::shared_ptr<Dodud> comic() const { return pictures.comic; }
    platform::Rect pageRect() const;

    drawingtest::PictureComic pictures;
    std::shared_ptr<Page> page;
    // Some of what the page holds, for subsets and edits.
    std::shared_ptr<Element> balloon;
    std::shared_ptr<Element> caption;
    std::shared_ptr<Element> lettering;
    std::shared_ptr<Element> group;
    int photoCount = 0;
};

// A photo file of the fixtures at one pixel per point.
QImage photo(const char* name);

}  // namespace imagertest
