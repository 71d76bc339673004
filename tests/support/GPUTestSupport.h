#pragma once

// What the GPU tests share: software rendering, test pictures and their expected bytes,
// read-back of whole textures, and running work on a thread of its own.

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <functional>
#include <memory>

class ZVGPUImage;
class ZVGPUTexture2D;

namespace gputest {

// A picture with a different colour and alpha in every pixel (premultiplied), so that
// any misplaced, flipped or mixed pixel shows.
QImage patternPicture(int width, int height, bool withAlpha);
// The picture's bytes as premultiplied RGBA, rows from the top.
QByteArray rgbaBytes(const QImage& picture);
// The texture's content read back as RGBA bytes.
QByteArray readContent(ZVGPUTexture2D& texture);
// A GPU picture of RGBA bytes (width x height, rows from the top) in 8-bit RGBA, its
// texture widened to multiples of 4 with opaque magenta around the picture, so that a
// filter reading outside its picture shows.
std::shared_ptr<ZVGPUImage> uploadBytes(const QByteArray& rgba, int width, int height);
// The content of a GPU picture as RGBA bytes (empty without texture).
QByteArray bytesOf(const std::shared_ptr<ZVGPUImage>& picture);
// A photo (premultiplied ARGB), or a part of it.
QImage photo(const QString& path);
QImage photo(const QString& path, int x, int y, int width, int height);

// Runs the work on a new thread and waits for it.
void onThread(const std::function<void()>& work);

// Points the resources folder at `folder` (tests/fixtures/gpu, whose "Filters" folder
// holds the test filters) while it lives.
class FixtureResources {
public:
    explicit FixtureResources(const QString& folder);
    ~FixtureResources();

private:
    QByteArray m_previous;
};

}  // namespace gputest
