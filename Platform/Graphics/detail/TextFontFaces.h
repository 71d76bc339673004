#pragma once

// The installed font file behind a Qt raw font, as a cairo font face, so that targets
// that keep text as text (PDF) can show glyphs in the font itself and embed it.

#include <QRawFont>

typedef struct _cairo_font_face cairo_font_face_t;

namespace platform::detail {

// The face of the installed file whose 'head' table is the raw font's (so its glyph
// numbers are the raw font's own); null when no installed file is that font. Kept for
// the life of the process; the caller neither references nor destroys it.
cairo_font_face_t* cairoFontFaceForRawFont(const QRawFont& font);

}  // namespace platform::detail
