#pragma once

// Additions to pasteboards: picture data, vector when there is some.

#include <QByteArray>

namespace platform {
class Pasteboard;
}

namespace ZVAppKit {

// Whether the pasteboard's best picture representation is vector data.
bool hasVectorImageData(const platform::Pasteboard& pasteboard);
// The best picture's data: PDF bytes of a vector representation, else the TIFF data of
// a picture holding the representation (or made from the pasteboard); null when the
// pasteboard holds no picture.
QByteArray bestImageData(const platform::Pasteboard& pasteboard);

}  // namespace ZVAppKit
