#pragma once

// Names the pixels of a picture so that a document format can store a picture drawn
// many times once (cairo's PDF backend shares one image object between the sources of
// the same name).
//
// A picture is named by Qt's cache key, which is unique to one QImage's data in this
// process and changes with every write access to the pixels (bits(), scanLine(),
// setPixel, fill ...), so a changed picture never carries an old name. Pictures that a
// decoder made from the same bytes are the same pixels: `rememberContent` gives such a
// picture the name of its content, which the next decoding of those bytes gets again,
// for as long as the picture is not written to.

#include <QByteArray>
#include <QImage>

namespace platform {

class PictureIdentity {
public:
    // The name of `picture`'s pixels as they are now; empty for a null picture.
    static QByteArray of(const QImage& picture);

    // Names `picture` after `content` (the decoder's input: a digest of its bytes and
    // whatever else decides the pixels) while its pixels stay as they are.
    static void rememberContent(const QImage& picture, const QByteArray& content);

    // The most pictures named after their content at once; the oldest names are
    // forgotten first (those pictures are then named by their cache key).
    static constexpr int capacity = 4096;
};

}  // namespace platform
