#pragma once

// The names of the text system's attributes, as attributed strings key them. The
// names (and their "NS" prefix, by which coders recognise platform attributes) are
// the ones stored documents use.

#include <QString>

#include <cstdint>

namespace platform {

inline const QString NSFontAttributeName = QStringLiteral("NSFont");                       // Font
inline const QString NSParagraphStyleAttributeName = QStringLiteral("NSParagraphStyle");   // ParagraphStyle
inline const QString NSForegroundColorAttributeName = QStringLiteral("NSColor");           // a colour
inline const QString NSBackgroundColorAttributeName = QStringLiteral("NSBackgroundColor");
inline const QString NSUnderlineStyleAttributeName = QStringLiteral("NSUnderline");        // integer
inline const QString NSUnderlineColorAttributeName = QStringLiteral("NSUnderlineColor");
inline const QString NSStrikethroughStyleAttributeName = QStringLiteral("NSStrikethrough");
inline const QString NSStrikethroughColorAttributeName = QStringLiteral("NSStrikethroughColor");
inline const QString NSSuperscriptAttributeName = QStringLiteral("NSSuperScript");
inline const QString NSAttachmentAttributeName = QStringLiteral("NSAttachment");
inline const QString NSLigatureAttributeName = QStringLiteral("NSLigature");
inline const QString NSBaselineOffsetAttributeName = QStringLiteral("NSBaselineOffset");
inline const QString NSKernAttributeName = QStringLiteral("NSKern");                       // points
inline const QString NSLinkAttributeName = QStringLiteral("NSLink");
inline const QString NSStrokeWidthAttributeName = QStringLiteral("NSStrokeWidth");
inline const QString NSStrokeColorAttributeName = QStringLiteral("NSStrokeColor");
inline const QString NSShadowAttributeName = QStringLiteral("NSShadow");
inline const QString NSObliquenessAttributeName = QStringLiteral("NSObliqueness");
inline const QString NSExpansionAttributeName = QStringLiteral("NSExpansion");
inline const QString NSCursorAttributeName = QStringLiteral("NSCursor");
inline const QString NSToolTipAttributeName = QStringLiteral("NSToolTip");

// Underline and strikethrough styles.
enum : std::int64_t {
    NSUnderlineStyleNone = 0x00,
    NSUnderlineStyleSingle = 0x01,
    NSUnderlineStyleThick = 0x02,
    NSUnderlineStyleDouble = 0x09,
};

// The character that stands for an attachment.
constexpr char16_t NSAttachmentCharacter = 0xFFFC;

}  // namespace platform
