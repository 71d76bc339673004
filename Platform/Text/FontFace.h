#pragma once

// One installed face as fontconfig reports it: what fonts are made of. Immutable once
// read, shared by every font of the face.

#include <Platform/Text/FontTraits.h>

#include <QString>

namespace platform {

struct FontFace {
    QString familyName;       // the typographic family ("DejaVu Sans" for its condensed faces too)
    QString faceName;         // the style within the family ("Bold", "Condensed Oblique")
    QString postScriptName;   // the font name of the platform ("DejaVuSans-Bold")
    QString fullName;         // the display name ("DejaVu Sans Bold")
    QString filePath;
    int fileIndex = 0;        // face index inside a collection file
    int weight = NormalFontWeight;   // the font manager's scale
    double fcWeight = 80;            // fontconfig's weight, kept to order faces finely
    int fcWidth = 100;               // fontconfig's width: 100 normal, less is condensed
    FontTraitMask traits = 0;        // italic, bold, expanded, condensed
};

}  // namespace platform
