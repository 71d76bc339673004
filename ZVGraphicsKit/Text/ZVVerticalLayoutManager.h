#pragma once

// A layout manager that places the laid-out text of a container at its top
// (justification 0), middle (1, and any value but 0 and 2) or bottom (2): it searches
// the vertical offset of the first line, which its typesetter (ZVTypesetter) puts the
// first line at, so that the text sits centred or at the bottom without being pushed
// out of the container. Every question for a container's glyph range repeats the
// search; background layout never runs.

#include <Platform/Text/LayoutManager.h>

class ZVVerticalLayoutManager : public platform::LayoutManager {
public:
    ZVVerticalLayoutManager();

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // A different value marks the vertical layout as needed.
    void setJustification(int justification);
    int justification() const { return _justification; }

    // Lays the text out in the container and searches the offset of its first line.
    void _ensureLayoutForTextContainer(platform::TextContainer* container);
    // After the vertical search, the platform's glyph range.
    platform::Range glyphRangeForTextContainer(platform::TextContainer* container) override;
    bool backgroundLayoutEnabled() const override { return false; }
    // Runs the search for every container when the vertical layout is marked as needed.
    void verticalLayoutIfNeeded();

    // Where the first line starts; setting it does not invalidate the layout.
    float yOffset() const { return _yOffset; }
    void setYOffset(float offset) { _yOffset = offset; }

    bool needsVerticalRelayout() const { return _needsVerticalRelayout; }

private:
    bool _needsVerticalRelayout = true;
    int _justification = 0;
    float _yOffset = 0;
};
