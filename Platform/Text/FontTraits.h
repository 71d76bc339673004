#pragma once

// Font traits and weights with the platform's numbers, which documents and callers use.

#include <cstdint>

namespace platform {

// Trait masks of the font manager. A font's symbolic traits carry the same bits for
// italic (bit 0), bold (bit 1), expanded (bit 5) and condensed (bit 6).
using FontTraitMask = std::uint32_t;
enum : FontTraitMask {
    ItalicFontMask = 0x00000001,
    BoldFontMask = 0x00000002,
    UnboldFontMask = 0x00000004,
    ExpandedFontMask = 0x00000020,
    CondensedFontMask = 0x00000040,
    UnitalicFontMask = 0x01000000,
};

// The traits a face can have; the others are requests ("unbold", "unitalic").
constexpr FontTraitMask FaceTraitsMask = ItalicFontMask | BoldFontMask | ExpandedFontMask | CondensedFontMask;

// The font manager's weight scale: 0 lightest, 5 normal (book, regular), 9 bold, up to 15.
constexpr int NormalFontWeight = 5;
constexpr int BoldFontWeight = 9;

// Maps a fontconfig weight (FC_WEIGHT_*) to the weight scale above, by the nearest
// named weight: thin 2, extra-light and light 3, demi-light and book 4, regular 5,
// medium 6, demi-bold 8, bold 9, extra-bold 10, black 11, extra-black 12.
int fontWeightFromFontconfig(double fcWeight);

}  // namespace platform
