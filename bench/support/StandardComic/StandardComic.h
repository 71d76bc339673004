#pragma once

// The standard test comic: the comic that benchmarks measure and tests use wherever a
// long, realistic document is wanted. Every page is A4 and holds
//   - 6 panels in a 2 × 3 grid, each clipping a photo that fills it,
//   - 4 balloons of 2 or 3 bubbles, each with a tail and a drop shadow,
//   - 2 captions, at the top of the two lower panels,
//   - 2 shapes, bound into a group,
//   - and, on every tenth page (10, 20, ...), a lettering extruded in 3D.
// Styles are the comic's default ones, lettered in Comic Neue (balloons 10 pt, captions
// 11 pt, where it is installed), with a few element overrides (balloon shadows, shape
// fills, the caption colour, the lettering's extrusion).
//
// The comic is the same in every run: texts, kinds and places follow from the page's
// number, the pictures have fixed identifiers, and irregular outlines are seeded by the
// bubbles themselves. The photos are read from the photo folder, scaled down once per
// process into a folder of scaled copies ("toonfold-standard-comic-<size>" in the
// temporary folder, the same path in every run) that every comic uses as its picture
// store's working folder: all pages share the four pictures.
//
// Main thread, after the model's initialiser (ZVDodudModelInitialize) has run.

#include <QString>

#include <memory>

class Dodud;

namespace tfbench {

struct StandardComicOptions {
    int pageCount = 200;
    // Where the photos are read from; empty: $TOONFOLD_PHOTOS_DIR, else the folder the
    // build was configured with (TOONFOLD_PHOTOS_DIR, tests/fixtures/photos by default).
    QString photosDirectory;
    // The longer side of the scaled photos, in pixels.
    int photoSize = 400;
    // The comic as a document that was saved and opened again: its numbers are what the
    // file holds (six significant digits), so it saves as it was read. Without it the
    // comic is as made, and its first save rounds it (tails move by a few thousandths).
    bool asSavedAndOpened = true;
};

// The four photos of the comic, in the order the panels use them.
inline constexpr int StandardComicPhotoCount = 4;

// Makes the comic. A photo that cannot be read is a broken setup: std::runtime_error
// naming the file.
std::shared_ptr<Dodud> makeStandardComic(const StandardComicOptions& options = {});

// For programs that are not tests (benchmarks): before the application object is made,
// the fonts the tests see (tests/fixtures/fonts.conf) and the project's resources
// (unless TF_RESOURCES_DIR is set), so the comic has the same fonts and formats as in the
// tests. Test programs have both already.
void useStandardComicEnvironment();

// The folder of the scaled photos the comics of this process share (made at the first
// call for those options' folder and size).
QString standardComicImageFolder(const StandardComicOptions& options = {});

}  // namespace tfbench
