#pragma once

// The four-character tags that name the role of an affordance or decoration within its
// operator: four ASCII letters read as one 32-bit number, the first letter in the
// highest byte, held in a signed 64-bit tag. Operators find their handle sets by tag.

#include <cstdint>

namespace ZVDodudSubsystems {

// The tag of four letters ("RSZR"); the first letter lands in bits 24 to 31.
constexpr std::int64_t fourCharTag(const char (&letters)[5])
{
    return (std::int64_t(static_cast<unsigned char>(letters[0])) << 24)
        | (std::int64_t(static_cast<unsigned char>(letters[1])) << 16)
        | (std::int64_t(static_cast<unsigned char>(letters[2])) << 8)
        | std::int64_t(static_cast<unsigned char>(letters[3]));
}

}  // namespace ZVDodudSubsystems

inline constexpr std::int64_t HVOperatorResizeAffordanceTag = ZVDodudSubsystems::fourCharTag("RSZR");
inline constexpr std::int64_t HVEditorRotationAffordanceTag = ZVDodudSubsystems::fourCharTag("ROTN");
inline constexpr std::int64_t HVEditorReshapeAffordanceTag = ZVDodudSubsystems::fourCharTag("RSHP");
inline constexpr std::int64_t HVEditorSmartShapeAffordanceTag = ZVDodudSubsystems::fourCharTag("SSHP");
inline constexpr std::int64_t HVEditorLockedAffordanceTag = ZVDodudSubsystems::fourCharTag("LCKD");
inline constexpr std::int64_t HVEditorBalloonTailAffordanceTag = ZVDodudSubsystems::fourCharTag("BTAL");
inline constexpr std::int64_t HVEditorMatchSizeDecorationTag = ZVDodudSubsystems::fourCharTag("MtSz");
