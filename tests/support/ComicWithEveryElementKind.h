#pragma once

// A comic that holds every kind of element the model stores, for the round trips of its
// readers and writers and the seeds of their fuzz targets: a page with a panel of a drawn
// outline, a picture clipped by it, a caption, a text element, a balloon of two bubbles
// and a tail, lettering, shapes (one of a drawn outline), a group and a stamp; an art page
// with both kinds of guide and an art panel; an element on the master page and a panel on
// the template page. Its stylesheet holds a style of every type, as a comic read back has.
// Built the same way every time, from shipped pictures only. No test framework: the fuzz
// build links it too.

#include <memory>

class Dodud;

namespace modeltest {

std::shared_ptr<Dodud> comicWithEveryElementKind();

}  // namespace modeltest
