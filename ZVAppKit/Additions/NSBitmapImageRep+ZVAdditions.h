#pragma once

// Additions to bitmaps: the resolution in dots per inch, read and set through the size
// in points (the pixels stay).

namespace platform {
class BitmapImageRep;
}

namespace ZVAppKit {

// Pixels × 72 ÷ points, in single precision.
float dpiX(const platform::BitmapImageRep& rep);
float dpiY(const platform::BitmapImageRep& rep);
// The point width (height) becomes pixels × 72 ÷ dpi; the other side stays. A dpi of 0
// or less changes nothing.
void setdpiX(platform::BitmapImageRep& rep, int dpi);
void setdpiY(platform::BitmapImageRep& rep, int dpi);

}  // namespace ZVAppKit
