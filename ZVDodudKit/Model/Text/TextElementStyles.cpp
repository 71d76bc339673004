// TextElement, the style side: the style's font, colour, underline and alignment written
// into the whole text when those keys change, the editor's commit written back into the
// style, the font aspects over the whole text and the text attributes the inspector binds.

#include <ZVDodudKit/Model/Text/TextElement.h>

#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Type/ZVFontAssistant.h>

#include <Platform/Text/FontTraits.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>

using platform::AttributedString;
using platform::Font;
using platform::Range;
using platform::Value;

namespace {

Range wholeRange(const AttributedString& s)
{
    return Range(0, s.length());
}

// One list serves both hooks: willChange walks it forwards and didChange backwards, so the
// notifications nest. A key added here is announced by both.
const QStringList& fontStyleKeys()
{
    static const QStringList keys = {QStringLiteral("italic"), QStringLiteral("bold"),
                                     QStringLiteral("selectedFontStyle"), QStringLiteral("selectedFontFamily"),
                                     QStringLiteral("selectedFontSize")};
    return keys;
}

}  // namespace

// --- Alignment mapping (style values: 0 left, 1 centre, 2 right, 3 justified)

int TextElement::paragraphAlignmentForJustification(int justification)
{
    switch (justification) {
    case 1: return platform::NSCenterTextAlignment;
    case 2: return platform::NSRightTextAlignment;
    case 3: return platform::NSJustifiedTextAlignment;
    default: return platform::NSLeftTextAlignment;
    }
}

int TextElement::justificationForParagraphAlignment(int alignment)
{
    switch (alignment) {
    case platform::NSRightTextAlignment: return 2;
    case platform::NSCenterTextAlignment: return 1;
    case platform::NSJustifiedTextAlignment: return 3;
    // Platform alignments with no style value of their own become 0, so mapping back does not
    // restore them.
    default: return 0;
    }
}

// --- Style into the string

void TextElement::fontStyleWillChangeForKey(const QString&)
{
    // This test must match the one in fontStyleChangedForKey, or a willChange would go out without
    // its didChange. The key is ignored: the full list is announced whichever style key changes.
    if (!_string || _string->length() == 0)
        return;
    for (const QString& k : fontStyleKeys())
        willChangeValueForKey(k);
}

// A null key applies the whole font style. The changes gather in a copy, which setString then
// installs in one go; a colour or font the style lacks leaves the text's own attribute in place.
void TextElement::fontStyleChangedForKey(const QString& key)
{
    if (!_string || _string->length() == 0)
        return;
    AttributedString m = *_string;
    const Range r = wholeRange(m);
    if (key.isNull() || key == StyleFontFont) {
        const Value font = valueForKey(StyleFontFont);
        if (!font.isNilOrNull())
            m.addAttribute(platform::NSFontAttributeName, font, r);
        _needsToRelayout = true;
    }
    if (key.isNull() || key == StyleFontColor) {
        const Value color = valueForKey(StyleFontColor);
        if (!color.isNilOrNull())
            m.addAttribute(platform::NSForegroundColorAttributeName, color, r);
    }
    // Passed on when false as well, so that switching the underline off in the style also reaches
    // the text.
    if (key.isNull() || key == StyleFontUnderlined)
        ZVGraphicsKit::setValueForFontAspect(m, Value(boolValueForKey(StyleFontUnderlined)), ZVFontAspectUnderline, r);
    setString(m);
    for (auto k = fontStyleKeys().crbegin(); k != fontStyleKeys().crend(); ++k)
        didChangeValueForKey(*k);
}

void TextElement::textStyleChangedForKey(const QString& key)
{
    if (!_string || _string->length() == 0)
        return;
    // The flag is set before the filter, so a change of any text style key asks for a new layout;
    // only the justification, or a null key for everything, also rewrites the string.
    _needsToRelayout = true;
    if (!key.isNull() && key != StyleTextHorizontalJustification)
        return;
    AttributedString m = *_string;
    const int alignment = paragraphAlignmentForJustification(intValueForKey(StyleTextHorizontalJustification));
    ZVGraphicsKit::setTextAlignment(m, platform::TextAlignment(alignment), wholeRange(m));
    // textAlignment is read from the string, not the style, so its notifications enclose
    // setString.
    willChangeValueForKey(u"textAlignment");
    setString(m);
    didChangeValueForKey(u"textAlignment");
}

void TextElement::updateStringFromStyle()
{
    // The null keys select everything. Each will-hook runs directly before its own changed-hook so
    // that the pairs balance, and each changed-hook copies _string afresh, so the font pass starts
    // from the string as the text pass left it.
    textStyleWillChangeForKey(QString());
    textStyleChangedForKey(QString());
    fontStyleWillChangeForKey(QString());
    fontStyleChangedForKey(QString());
}

// --- The string into the style

void TextElement::updateStyleFont()
{
    if (!_string || _string->length() == 0)
        return;
    // The first character speaks for the whole text: if it is red and the rest black, the style
    // becomes red.
    const platform::ValueMap first = _string->attributesAtIndex(0);
    // Each store sends its own notifications around the change, and the tests below let through
    // only values that differ from the style's.
    auto store = [&](const QString& key, const Value& value) {
        willChangeValueForKey(key);
        _setValueForFontKey(value, key);
        didChangeValueForKey(key);
    };
    const Value color = first.value(platform::NSForegroundColorAttributeName);
    if (!color.isNilOrNull() && !(color == valueForKey(StyleFontColor)))
        store(StyleFontColor, color);
    const Value underlineValue = first.value(platform::NSUnderlineStyleAttributeName);
    // A missing underline counts as 0 and so clears an underlined style, whereas a missing colour
    // or font leaves the style's value alone.
    const int underline = underlineValue.isNilOrNull() ? 0 : underlineValue.toInt();
    if (underline != intValueForKey(StyleFontUnderlined))
        store(StyleFontUnderlined, Value(underline));
    const Font font = Font::fromValue(first.value(platform::NSFontAttributeName));
    if (!font.isNull() && !(font == Font::fromValue(valueForKey(StyleFontFont))))
        store(StyleFontFont, font.toValue());
}

void TextElement::updateStyleTextAlignment()
{
    if (!_string || _string->length() == 0)
        return;
    // Only the first paragraph is asked. If it is right-aligned and the style holds 0, the style
    // becomes 2; if the style already holds 2, nothing is stored or announced.
    const int justification = justificationForParagraphAlignment(ZVGraphicsKit::textAlignmentOfFirstParagraph(*_string));
    if (justification == intValueForKey(StyleTextHorizontalJustification))
        return;
    willChangeValueForKey(StyleTextHorizontalJustification);
    _setValueForTextKey(Value(justification), StyleTextHorizontalJustification);
    didChangeValueForKey(StyleTextHorizontalJustification);
}

// Announces the three selected-font keys but not StyleFontFont itself; the caller has to enclose
// the call in that pair, as _setBoolValueForFontAspect does.
void TextElement::updateStyleFont(const Font& font)
{
    willChangeValueForKey(u"selectedFontStyle");
    willChangeValueForKey(u"selectedFontFamily");
    willChangeValueForKey(u"selectedFontSize");
    _doSetValue(font.toValue(), StyleFontFont);
    didChangeValueForKey(u"selectedFontSize");
    didChangeValueForKey(u"selectedFontFamily");
    didChangeValueForKey(u"selectedFontStyle");
}

// --- Font aspects

Value TextElement::_valueFromStringForFontAspect(ZVFontAspect aspect) const
{
    // The null result for empty text is what sends valueForFontAspect on to the style.
    if (!_string || _string->length() == 0)
        return Value();
    return ZVGraphicsKit::valueForFontAspect(*_string, aspect, wholeRange(*_string));
}

// Answers from the style alone. Without a font, the family, size and style name are null, while
// italic and bold are a definite false. Kerning is null because no style key is read for it, and a
// size step is answered with the plain point size.
Value TextElement::_valueFromStyleForFontAspect(ZVFontAspect aspect) const
{
    const Font font = Font::fromValue(valueForKey(StyleFontFont));
    const std::shared_ptr<ZVFontAssistant> assistant = ZVFontAssistant::sharedFontAssistant();
    switch (aspect) {
    case ZVFontAspectFont: return valueForKey(StyleFontFont);
    case ZVFontAspectFamily: return font.isNull() ? Value() : Value(font.familyName());
    case ZVFontAspectPointSize:
    case ZVFontAspectSizeStep: return font.isNull() ? Value() : Value(float(font.pointSize()));
    case ZVFontAspectStyle: return font.isNull() ? Value() : Value(assistant->localizedStyleNameOfFont(font));
    case ZVFontAspectKerning: return Value();
    case ZVFontAspectColor: return valueForKey(StyleFontColor);
    case ZVFontAspectItalic: return Value(!font.isNull() && assistant->isItalic(font));
    case ZVFontAspectBold: return Value(!font.isNull() && assistant->isBold(font));
    case ZVFontAspectUnderline: return valueForKey(StyleFontUnderlined);
    default: ZV_WARN(QStringLiteral("unexpected case")); return Value();
    }
}

Value TextElement::valueForFontAspect(ZVFontAspect aspect) const
{
    const Value fromString = _valueFromStringForFontAspect(aspect);
    return fromString.isNilOrNull() ? _valueFromStyleForFontAspect(aspect) : fromString;
}

void TextElement::setValueForFontAspect(const Value& value, ZVFontAspect aspect)
{
    willChangeValueForKey(u"italic");
    willChangeValueForKey(u"bold");
    AttributedString m = string();
    ZVGraphicsKit::setValueForFontAspect(m, value, aspect, wholeRange(m));
    if (m.length() > 0) {
        // An ordinary change of the style key, with its hooks and its undo.
        const Value font = m.attribute(platform::NSFontAttributeName, 0);
        if (!font.isNilOrNull())
            setValueForKey(font, StyleFontFont);
    }
    // m must be set last. Changing the style's font runs the hook that writes that one font over
    // the whole text; if the first word is 12 point and the rest 18, setting m afterwards brings
    // the 18 back.
    setString(m);
    didChangeValueForKey(u"bold");
    didChangeValueForKey(u"italic");
}

bool TextElement::_boolValueForFontAspect(ZVFontAspect aspect) const
{
    return valueForFontAspect(aspect).toBool();
}

void TextElement::_setBoolValueForFontAspect(bool value, ZVFontAspect aspect)
{
    AttributedString m = string();
    ZVGraphicsKit::setValueForFontAspect(m, Value(value), aspect, wholeRange(m));
    setString(m);
    // Italic and bold are part of the font, so the style's font has to be converted too; for other
    // aspects the work ends with the string.
    if (aspect != ZVFontAspectItalic && aspect != ZVFontAspectBold)
        return;
    const Font font = Font::fromValue(valueForKey(StyleFontFont));
    if (font.isNull())
        return;
    const platform::FontTraitMask trait = aspect == ZVFontAspectItalic ? platform::ItalicFontMask : platform::BoldFontMask;
    const std::shared_ptr<ZVFontAssistant> assistant = ZVFontAssistant::sharedFontAssistant();
    const Font converted =
        value ? assistant->convertFontToHaveTrait(font, trait) : assistant->convertFontToNotHaveTrait(font, trait);
    if (converted == font)
        return;
    willChangeValueForKey(StyleFontFont);
    updateStyleFont(converted);
    didChangeValueForKey(StyleFontFont);
}

// --- Text attributes

float TextElement::kerning() const
{
    return _valueFromStringForFontAspect(ZVFontAspectKerning).toFloat();
}

void TextElement::setKerning(float kerning)
{
    AttributedString m = string();
    ZVGraphicsKit::setValueForFontAspect(m, Value(kerning), ZVFontAspectKerning, wholeRange(m));
    setString(m);
}

int TextElement::textAlignment() const
{
    if (!_string || _string->length() == 0)
        return 0;
    return int(ZVGraphicsKit::textAlignmentOfFirstParagraph(*_string));
}

void TextElement::setTextAlignment(int alignment)
{
    // The style is set before the empty check, so the choice is recorded even with no text to
    // carry it. It takes the style's numbering, while the paragraphs below get the platform value
    // as given: NSRightTextAlignment is stored as 2.
    setIntValue(justificationForParagraphAlignment(alignment), StyleTextHorizontalJustification);
    if (!_string || _string->length() == 0)
        return;
    AttributedString m = *_string;
    ZVGraphicsKit::setParagraphAttribute(m, u"alignment", Value(alignment), wholeRange(m));
    setString(m);
}

// Empty text and text without the attribute have separate defaults: paragraph spacing reads 1 for
// the first and 0 for the second.
float TextElement::paragraphFloat(QStringView key, float whenEmpty, float whenAbsent) const
{
    if (!_string || _string->length() == 0)
        return whenEmpty;
    const Value v = ZVGraphicsKit::valueForParagraphAttribute(*_string, key, wholeRange(*_string));
    return v.isNilOrNull() ? whenAbsent : v.toFloat();
}

void TextElement::setParagraphAttributeOverString(QStringView key, const Value& value)
{
    if (!_string || _string->length() == 0)
        return;
    AttributedString m = *_string;
    ZVGraphicsKit::setParagraphAttribute(m, key, value, wholeRange(m));
    setString(m);
}

float TextElement::lineSpacing() const
{
    const float multiple = paragraphFloat(u"lineHeightMultiple", 1.0f, 1.0f);
    // In a paragraph style a multiple of 0 means that none is applied, so it is reported as 1, the
    // natural line height; 1.5 is returned as it is.
    return multiple == 0 ? 1.0f : multiple;
}

void TextElement::setLineSpacing(float spacing)
{
    setParagraphAttributeOverString(u"lineHeightMultiple", Value(spacing));
}

float TextElement::paragraphSpacing() const
{
    return paragraphFloat(u"paragraphSpacing", 1.0f, 0.0f);
}

void TextElement::setParagraphSpacing(float spacing)
{
    setParagraphAttributeOverString(u"paragraphSpacing", Value(spacing));
}

float TextElement::paragraphSpacingBefore() const
{
    return paragraphFloat(u"paragraphSpacingBefore", 1.0f, 0.0f);
}

void TextElement::setParagraphSpacingBefore(float spacing)
{
    setParagraphAttributeOverString(u"paragraphSpacingBefore", Value(spacing));
}
