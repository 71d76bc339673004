#include <ZVGraphicsKit/Text/ZVBidiReorder.h>

#include <algorithm>

int ZVBidiReorder(int startLevel, std::uint16_t* glyphs, const std::uint8_t* levels, int count)
{
    if (!glyphs || !levels || count <= 0)
        return 0;
    for (int done = 0; done < count;) {
        const int length = ZVBidiReorderLevel(startLevel, glyphs + done, levels + done, count - done, false);
        // A level below the start level gives an empty run: step over that glyph, or
        // the walk would never end.
        done += std::max(length, 1);
    }
    return count;
}

int ZVBidiReorderLevel(int level, std::uint16_t* glyphs, const std::uint8_t* levels, int count, bool reversedByParent)
{
    const bool reverses = (level % 2) != 0 || reversedByParent;
    int length = 0;
    while (length < count && int(levels[length]) >= level) {
        if (int(levels[length]) > level)
            length += ZVBidiReorderLevel(level + 1, glyphs + length, levels + length, count - length, reverses);
        else
            ++length;
    }
    if (reverses)
        std::reverse(glyphs, glyphs + length);
    return length;
}
