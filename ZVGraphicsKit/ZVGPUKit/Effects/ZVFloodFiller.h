#pragma once

// A paint bucket for line art with soft (anti-aliased) edges: "ZVSmartColorMask" marks
// the pixels similar to the colour at the pressed point, a scan-line fill on the CPU grows
// the area from that point over the marks, and a new texture holds the fill colour under
// the filled pixels (transparent elsewhere), each edge pixel composited over it.
//
// Pixels are 32-bit words of premultiplied RGBA bytes in memory order R, G, B, A (read as
// little-endian words: red in the low byte, alpha in the top one). A colour packs as each
// of red, green and blue (int)(component × 255 × alpha + 0.5), alpha (int)(alpha × 255).

#include <ZVGraphicsKit/ZVGPUKit/Fill/FillStack.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Graphics/Color.h>

#include <cstdint>
#include <memory>

class ZVGPUTexture2D;

class ZVFloodFiller : public platform::Object {
public:
    // Marks a pixel the fill has taken.
    static constexpr std::uint32_t kVisitedMarker = 0x01FFFF01u;

    ZVFloodFiller() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The area of the texture connected to the point (pixels from the top-left) filled
    // with the colour, as a new texture of the texture's size in 8-bit RGBA; the filled
    // area's bounds through `floodedBounds` (the null rect when nothing was filled). Null
    // when there is no texture or the colour test cannot be made.
    std::shared_ptr<ZVGPUTexture2D> floodFillTexture(const std::shared_ptr<ZVGPUTexture2D>& texture, platform::Point point,
                                                     const platform::Color& color, platform::Rect* floodedBounds);

    // The fill over words of the colour test (`data`, changed: taken pixels become the
    // marker) into `output` (the fill colour, or the test's word composited over it).
    // Words equal to the reference colour and faint words (alpha 1 to 49) are entered
    // freely, stronger ones (50 to 254) while their alpha does not fall by more than 1
    // from the word they are reached from; opaque words stop the fill. A seed outside the
    // picture, or one that is opaque, fills nothing. Row lengths are in bytes.
    void floodfill(std::uint32_t* data, int dataRowBytes, std::uint32_t* output, int outputRowBytes, int width,
                   int height, int x, int y, const platform::Color& fillColor, const platform::Color& referenceColor,
                   platform::Rect* bounds);

    static std::uint32_t packedColor(const platform::Color& color);

private:
    zvgpu::FillStack m_queue;
};
