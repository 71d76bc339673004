#pragma once

// Additions to picture representations: which of them are vector data, and the
// representation to take from a pasteboard.

#include <QByteArray>

#include <memory>

namespace platform {
class ImageRep;
class Pasteboard;
}

namespace ZVAppKit {

// True for a PDF representation only.
bool isVector(const platform::ImageRep& rep);
// A PDF representation's bytes; null for every other representation.
QByteArray vectorRepresentation(const platform::ImageRep& rep);

// The first that succeeds: a PDF representation of the pasteboard's PDF data; the
// representation of the first file the pasteboard names; of all representations the
// pasteboard makes, the first vector one, else the first one. Null when none.
std::shared_ptr<platform::ImageRep> bestImageRepWithPasteboard(const platform::Pasteboard& pasteboard);

}  // namespace ZVAppKit
