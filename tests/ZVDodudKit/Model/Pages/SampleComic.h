#pragma once

// A comic of three pages for the page's drawing tests: panels with photos clipped in
// them, plain shapes, a line with end points, a group, and a master page stripe.

#include <tests/ZVDodudKit/Model/Drawing/DrawingTestSupport.h>

#include <ZVDodudKit/Model/Pages/Page.h>

#include <memory>
#include <vector>

namespace pagetest {

struct SampleComic {
    SampleComic();
    drawingtest::PictureComic pictures;
    std::shared_ptr<Dodud> comic() const { return pictures.comic; }
    std::vector<std::shared_ptr<Page>> pages;
};

}  // namespace pagetest
