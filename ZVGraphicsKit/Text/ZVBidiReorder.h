#pragma once

// Puts glyphs from logical into display order by their bidirectional embedding
// levels: every maximal run of levels at least k is reversed once for each k from the
// highest level down to 1 (rule L2 of the Unicode bidirectional algorithm). The glyphs
// are reordered in place; the levels stay as they are.

#include <cstdint>

// Reorders `count` glyphs starting at level `startLevel` (the callers pass 0) and
// answers the count. A glyph below the start level is left in place as a run of its
// own.
int ZVBidiReorder(int startLevel, std::uint16_t* glyphs, const std::uint8_t* levels, int count);

// One run at `level`, reversed when the level is odd or its parent run reversed;
// higher levels inside it are handled first. Answers the run's length: the glyphs
// from the first up to the first one below the level.
int ZVBidiReorderLevel(int level, std::uint16_t* glyphs, const std::uint8_t* levels, int count, bool reversedByParent);
