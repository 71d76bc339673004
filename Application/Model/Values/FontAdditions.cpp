/*
 * Turns stored font descriptions into platform fonts. Text passes through a tokenizer built on
 * Scanner, which cuts it into size, name, style, weight and family; the XML element supplies the
 * same five values as attributes. All routes end in matchFont, which searches by name, then by
 * family, and gives a null font when both fail. Its callers replace that null: fontWithFamily
 * keeps the requested size, the quoted reader uses a fixed 12 points.
 */
#include <Application/Model/Values/FontAdditions.h>

#include <Application/Model/Values/XMLValueAdditions.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/NumberText.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/FontTraits.h>

#include <tinyxml2.h>

#include <cstring>

namespace ToonfoldModel {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// At most `width` bytes of UTF-8, never ending inside a character.
QString cutAtWidth(QByteArrayView bytes, int width)
{
    if (bytes.size() > width) {
        qsizetype end = width;
        // Steps back over continuation bytes (10xxxxxx) until the cut falls before a lead byte.
        // With width 128 and a two-byte character at bytes 127 and 128, byte 128 is a
        // continuation, so end drops to 127 and the whole character is left out.
        while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
            --end;
        bytes = bytes.first(end);
    }
    return QString::fromUtf8(bytes);
}

// A forward cursor over one text. number, literal and upTo leave the position where it was when
// they fail. The scanner holds a reference and the views it returns point into the same bytes, so
// the text must outlive both.
class Scanner {
public:
    explicit Scanner(const QByteArray& text) : m_text(text) {}

    void skipBlanks()
    {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    std::optional<double> number()
    {
        qsizetype consumed = 0;
        const double value = platform::numbertext::scanDouble(QByteArrayView(m_text).sliced(m_pos), &consumed);
        // The consumed count tells failure, not the value, since 0 can be a size that was really
        // read.
        if (consumed == 0)
            return std::nullopt;
        m_pos += consumed;
        return value;
    }
    // A run of non-blank bytes (after blanks).
    QByteArrayView word()
    {
        skipBlanks();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !isBlank(m_text[m_pos]))
            ++m_pos;
        return QByteArrayView(m_text).sliced(start, m_pos - start);
    }
    bool literal(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // The bytes up to (not including) `stop`; null when it never comes.
    std::optional<QByteArrayView> upTo(QByteArrayView stop)
    {
        const qsizetype found = m_text.indexOf(stop, m_pos);
        if (found < 0)
            return std::nullopt;
        const QByteArrayView run = QByteArrayView(m_text).sliced(m_pos, found - m_pos);
        // Stays on the stop bytes, so the caller has to consume them before reading on.
        m_pos = found;
        return run;
    }
    // The rest of the line.
    QByteArrayView restOfLine()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != '\n' && m_text[m_pos] != '\r')
            ++m_pos;
        return QByteArrayView(m_text).sliced(start, m_pos - start);
    }

private:
    const QByteArray& m_text;
    qsizetype m_pos = 0;
};

}  // namespace

// The size alone is required: "12 Name-Bold" gives that name, with style, weight and family left
// empty.
std::optional<LegacyFontFields> tokenizePlainFontText(const QByteArray& text)
{
    Scanner scanner(text);
    LegacyFontFields fields;
    const auto size = scanner.number();
    if (!size)
        return std::nullopt;
    fields.size = *size;
    fields.fontName = cutAtWidth(scanner.word(), LegacyFontNameWidth);
    fields.style = cutAtWidth(scanner.word(), LegacyFontStyleWidth);
    fields.weight = cutAtWidth(scanner.word(), LegacyFontWeightWidth);
    scanner.skipBlanks();
    // A family may hold blanks, so it takes the rest of the line instead of one word.
    fields.family = cutAtWidth(scanner.restOfLine(), LegacyFontFamilyWidth).trimmed();
    return fields;
}

std::optional<LegacyFontFields> tokenizeQuotedFontText(const QByteArray& text)
{
    Scanner scanner(text);
    LegacyFontFields fields;
    const auto size = scanner.number();
    if (!size)
        return std::nullopt;
    fields.size = *size;
    scanner.skipBlanks();
    if (!scanner.literal('\''))
        return std::nullopt;
    const auto name = scanner.upTo("'");
    if (!name || !scanner.literal('\''))
        return std::nullopt;
    fields.fontName = cutAtWidth(*name, LegacyFontNameWidth);
    const QByteArrayView style = scanner.word();
    if (style.isEmpty())
        return std::nullopt;
    fields.style = cutAtWidth(style, LegacyFontStyleWidth);
    scanner.skipBlanks();
    // Searches for a space plus quote, so the weight may be several words: in "12 'A' normal semi
    // bold 'B'" it is "semi bold".
    const auto weight = scanner.upTo(" '");
    if (!weight || weight->isEmpty())
        return std::nullopt;
    fields.weight = cutAtWidth(*weight, LegacyFontWeightWidth);
    scanner.skipBlanks();
    if (!scanner.literal('\''))
        return std::nullopt;
    const auto family = scanner.upTo("'");
    if (!family)
        return std::nullopt;
    fields.family = cutAtWidth(*family, LegacyFontFamilyWidth);
    return fields;
}

namespace {

// The font of that name, else the family's member with the traits; null when neither.
// The first version's name of the shipped lettering face.
void applyPlanetBensonRule(QString& name, QString& family)
{
    if (name == QLatin1String("PlanetBenson2")) {
        name = QStringLiteral("PlanetBensonTwo-Regular");
        family = QStringLiteral("Planet Benson Two");
    }
}

platform::Font matchFont(QString family, QString name, double size, bool italic, bool bold)
{
    applyPlanetBensonRule(name, family);
    const platform::FontManager& manager = platform::FontManager::sharedFontManager();
    platform::Font font = name.isEmpty() ? platform::Font() : platform::Font::fontWithName(name, size);
    if (!font && !family.isEmpty()) {
        platform::FontTraitMask traits = 0;
        if (italic)
            traits |= platform::ItalicFontMask;
        if (bold)
            traits |= platform::BoldFontMask;
        font = manager.fontWithFamily(family, traits, 5, size);
    }
    // Runs for a font found by name too, so an upright face stored with style "italic" is still
    // converted. Each step tests the font again, so that a null one is not passed on.
    if (font && italic)
        font = manager.convertFontToHaveTrait(font, platform::ItalicFontMask);
    if (font && bold)
        font = manager.convertFontToHaveTrait(font, platform::BoldFontMask);
    return font;
}

}  // namespace

platform::Font fontWithFamily(const QString& family, const QString& fontName, double size, const QString& style,
                              const QString& weight)
{
    QString name = fontName;
    QString familyName = family;
    // Done here as well as in matchFont so that the family in the log is the one searched for.
    applyPlanetBensonRule(name, familyName);
    // The comparisons are exact: "Bold" or "heavy" as the weight asks for no trait at all.
    platform::Font font =
        matchFont(familyName, name, size, style == QLatin1String("italic"), weight == QLatin1String("bold"));
    if (!font) {
        ZV_ERROR(QStringLiteral("error: unable to match family: %1, size: %2 style: %3 weight: %4, reverting to system font")
                     .arg(familyName, platform::numbertext::fixedString(size), style, weight));
        font = platform::Font::systemFontOfSize(size);
    }
    return font;
}

platform::Font NSFontFromString(const QByteArray* text)
{
    if (!text)
        return {};
    if (text->contains('\''))
        return NSFontFromQuotedString(*text);
    const auto fields = tokenizePlainFontText(*text);
    // Text without a leading size goes on with empty names and size 0; nothing can match, so
    // fontWithFamily logs it and asks for a system font of size 0.
    if (!fields)
        return fontWithFamily(QString(), QString(), 0, QString(), QString());
    return fontWithFamily(fields->family, fields->fontName, fields->size, fields->style, fields->weight);
}

platform::Font NSFontFromQuotedString(const QByteArray& text)
{
    if (const auto fields = tokenizeQuotedFontText(text)) {
        // Calls matchFont directly: fontWithFamily would put in a system font of the parsed size
        // and hide the failure from this method.
        if (platform::Font font = matchFont(fields->family, fields->fontName, fields->size,
                                            fields->style == QLatin1String("italic"), fields->weight == QLatin1String("bold")))
            return font;
    }
    ZV_ERROR(QStringLiteral("unable to match font: [%1] reverting to 12 point system font").arg(QString::fromUtf8(text)));
    return platform::Font::systemFontOfSize(12);
}

platform::Value fontFromXMLNode(const tinyxml2::XMLNode* node)
{
    const tinyxml2::XMLElement* element = node ? node->ToElement() : nullptr;
    if (!element || std::strcmp(element->Name(), "font") != 0)
        return {};
    const auto attribute = [element](const char* name) {
        const char* value = element->Attribute(name);
        // An absent attribute is a null pointer here; as an empty string it means no name or no
        // family to matchFont.
        return QString::fromUtf8(value ? value : "");
    };
    return fontWithFamily(attribute("family"), attribute("name"), doubleAttribute(element, "size"), attribute("style"),
                          attribute("weight"))
        .toValue();
}

}  // namespace ToonfoldModel
