#pragma once

// What an element keeps of its drawing between draws: the outline and the brush strokes
// along it, valid for one revision of the element and of its style. Guarded by its own
// lock, as drawing only reads the element otherwise.

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ZVBezierPath;
class ZVVectorBrush;

struct Element::DrawingCache {
    std::mutex lock;
    bool valid = false;
    std::uint64_t revision = 0;
    std::weak_ptr<StyleDef> style;
    std::uint64_t styleRevision = 0;
    std::shared_ptr<ZVBezierPath> outline;

    struct BrushStroke {
        std::weak_ptr<ZVVectorBrush> brush;
        float width = 0;
        float startOffset = 0;
        std::vector<std::shared_ptr<ZVBezierPath>> shapes;
    };
    // Strokes along the outline (main and extra outlines), at most a few.
    std::vector<BrushStroke> brushStrokes;
};
