#pragma once

// The graphics values of the XML object-graph format: paths, colours, fonts, shadows,
// tab stops, paragraph styles and attributed text. The foundation kit's coders know
// none of them; ZVGraphicsKitInitialize() puts this kit's value encoders and decoders,
// its element-name lookup and its colour-profile side files into the coders'
// registries, before any document is read or written.
//
// Like the format's other values, graphics values carry no identity: they are written
// in full wherever they occur.

#include <Platform/Core/Value.h>
#include <Platform/Text/ParagraphStyle.h>

#include <QHash>
#include <QString>

namespace zvxmlgraphics {

// Elements.
inline constexpr char PathElement[] = "zv:path";
inline constexpr char CalibratedWhiteColorElement[] = "zv:calibrated-white-color-type";
inline constexpr char CalibratedRGBColorElement[] = "zv:calibrated-rgb-color-type";
inline constexpr char DeviceCMYKColorElement[] = "zv:device-cmyk-color-type";
inline constexpr char CustomSpaceColorElement[] = "zv:custom-space-color";
inline constexpr char ComponentsElement[] = "zva:components";
inline constexpr char ProfileDataElement[] = "zva:profile-data";
inline constexpr char FontElement[] = "zv:font";
inline constexpr char ShadowElement[] = "zv:shadow";
inline constexpr char TabStopElement[] = "zv:tab-stop";
inline constexpr char ParagraphStyleElement[] = "zv:paragraph-style";
inline constexpr char TextElement[] = "zv:text";
inline constexpr char TextSpanElement[] = "zv:tspan";
// Characters of a run that XML cannot carry in a CDATA section (control characters,
// carriage returns, which parsers turn into line feeds, the two non-characters U+FFFE
// and U+FFFF, lone surrogates): their UTF-16 code units, blank-separated, in
// "zva:codes". A run's text is its CDATA sections and these elements, in order.
inline constexpr char CharactersElement[] = "zv:chars";

// Keys of keyed values inside graphics elements.
inline constexpr char16_t ShadowColorKey[] = u"zv:color";
inline constexpr char16_t TabStopsKey[] = u"zv:tab-stops";

// The colour a shadow without one of its own has on the platform, black at one third,
// which a shadow value keeps as nil: written in full, as the platform's shadow (which
// always has a colour) writes it.
platform::Value defaultShadowColor();
// That colour as a document gives it back (its alpha at the six digits colour elements
// keep): read as a shadow's colour, it is the default again.
platform::Value defaultShadowColorAsStored();

// The real-valued attributes of "zv:paragraph-style", in the order they are written.
struct ParagraphStyleLength {
    const char* attribute;
    double platform::ParagraphStyle::*member;
};
inline constexpr ParagraphStyleLength ParagraphStyleLengths[] = {
    {"zva:head-indent", &platform::ParagraphStyle::headIndent},
    {"zva:tail-indent", &platform::ParagraphStyle::tailIndent},
    {"zva:line-spacing", &platform::ParagraphStyle::lineSpacing},
    {"zva:paragraph-spacing", &platform::ParagraphStyle::paragraphSpacing},
    {"zva:first-line-head-indent", &platform::ParagraphStyle::firstLineHeadIndent},
    {"zva:line-height-multiple", &platform::ParagraphStyle::lineHeightMultiple},
    {"zva:paragraph-spacing-before", &platform::ParagraphStyle::paragraphSpacingBefore},
};

// The side file of the colour space at position p (from 0) of a document's list.
inline constexpr char ColorProfileFilePrefix[] = "color-profile";
QString colorProfileFileName(qsizetype position);

// The renaming of text attribute names while attributed text is written (platform
// name to the format's key) and read (the reverse).
const QHash<QString, QString>& textAttributeKeysForWriting();
const QHash<QString, QString>& textAttributeKeysForReading();

}  // namespace zvxmlgraphics
