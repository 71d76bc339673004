/*
 * Builds a flat list of font families from a property list, then answers questions about faces
 * with the help of the platform's font manager. The constructor sorts the entries by group, and
 * prefixed titles and separator strings stand among the family names. Face lookups go through
 * membersOfFamily(), which, while automatic adding is on, also puts an unlisted family at the top
 * of that list, so even a query can change observable state. Selecting a family refreshes its
 * style names by the same route. Trait conversions try fixed tables keyed by font name first and
 * turn to the font manager when these yield a null font.
 */
#include <ZVGraphicsKit/Type/ZVFontAssistant.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/PropertyListSerialization.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Type/CustomGroupNameCompare.h>

#include <QFileInfo>

#include <algorithm>
#include <optional>

using namespace ZVGraphicsKit;

using platform::Font;
using platform::FontFamilyMember;
using platform::FontManager;
using platform::FontTraitMask;
using platform::ItalicFontMask;
using platform::BoldFontMask;

namespace {

struct BundledFont {
    QString groupName;
    QString familyName;
};

// The entries of "BundledFonts.plist" that name a family and a group. An entry whose
// group is missing (or is no string) cannot be placed in a section and is left out.
std::vector<BundledFont> readBundledFonts(const QString& path)
{
    std::vector<BundledFont> entries;
    if (path.isEmpty() || !QFileInfo(path).isReadable()) {
        ZV_WARN(QStringLiteral("unable to read the font groups at %1").arg(path));
        return entries;
    }
    const platform::Value root = platform::PropertyListSerialization::propertyListWithContentsOfFile(path);
    if (!root.isList()) {
        ZV_WARN(QStringLiteral("the font groups at %1 are no array").arg(path));
        return entries;
    }
    // Entries that are no map, or lack either string, are skipped one by one, so a bad entry does
    // not cost the rest of the list.
    for (const platform::Value& item : root.toList()) {
        if (!item.isMap())
            continue;
        const platform::Value group = item.toMap().value(QStringLiteral("GroupName"));
        const platform::Value family = item.toMap().value(QStringLiteral("FamilyName"));
        if (!family.isString() || !group.isString())
            continue;
        entries.push_back({group.toString(), family.toString()});
    }
    return entries;
}

QString localized(const QString& key)
{
    return platform::Bundle::mainBundle().localizedString(key);
}

// The lettering faces whose bold and italic faces the font manager does not relate as
// a letterer expects. A null result means "the same font".
struct TraitRow {
    const char* fontName;
    FontTraitMask trait;
    const char* result;
};

constexpr TraitRow addTraitTable[] = {
    {"AntiHeroIntlBBItalic", BoldFontMask, "AntiHeroIntlBBBold"},
    {"AntiHeroIntlBBBold", ItalicFontMask, nullptr},
    {"LintMcCreeIntlBB-Italic", BoldFontMask, "LintMcCreeIntlBB-Bold"},
    {"LintMcCreeIntlBB-Bold", ItalicFontMask, nullptr},
    {"HiredGoonsBB-Italic", BoldFontMask, "HiredGoonsBB-Bold"},
    {"HiredGoonsBB-Bold", ItalicFontMask, nullptr},
    {"MangaTempleItalic", BoldFontMask, "MangaTempleBold"},
    {"MangaTempleBold", ItalicFontMask, nullptr},
    {"WebLettererProBBItalic", BoldFontMask, "WebLettererProBBBold"},
    {"WebLettererProBBBold", ItalicFontMask, nullptr},
    {"DigitalStrip", ItalicFontMask, "DigitalStripItalic"},
};

// Taking italic off one of these bold faces returns the font unchanged, in step with
// boldItalicFaces, which counts them as italic at all times.
constexpr TraitRow removeTraitTable[] = {
    {"AntiHeroIntlBBBold", ItalicFontMask, nullptr},
    {"LintMcCreeIntlBB-Bold", ItalicFontMask, nullptr},
    {"HiredGoonsBB-Bold", ItalicFontMask, nullptr},
    {"MangaTempleBold", ItalicFontMask, nullptr},
    {"WebLettererProBBBold", ItalicFontMask, nullptr},
    {"DigitalStripItalic", ItalicFontMask, "DigitalStrip"},
};

// The bold faces that count as italic too.
constexpr const char* boldItalicFaces[] = {"AntiHeroIntlBBBold", "LintMcCreeIntlBB-Bold", "HiredGoonsBB-Bold",
                                           "MangaTempleBold", "WebLettererProBBBold"};

// Null here means "no answer", which the callers take as the sign to ask the font manager. The
// point size carries over: MangaTempleItalic at 12 points with bold added becomes MangaTempleBold
// at 12 points, and adding italic to that returns it as it is.
template <std::size_t N>
Font convertByTable(const TraitRow (&table)[N], const Font& font, FontTraitMask trait)
{
    if (font.isNull())
        return Font();
    const QString name = font.fontName();
    for (const TraitRow& row : table) {
        if (name != QLatin1String(row.fontName) || trait != row.trait)
            continue;
        // A named font that is not installed leaves the conversion to the font manager.
        return row.result ? Font::fontWithName(QString::fromLatin1(row.result), font.pointSize()) : font;
    }
    return Font();
}

QStringList faceNames(const std::vector<FontFamilyMember>& members)
{
    QStringList names;
    for (const FontFamilyMember& member : members)
        names << member.faceName;
    return names;
}

platform::Value stringListValue(const QStringList& list)
{
    platform::ValueList values;
    for (const QString& s : list)
        values.append(s);
    return platform::Value(std::move(values));
}

}  // namespace

const platform::ClassInfo& ZVFontAssistant::staticClassInfo()
{
    // The property names must match the keys given to changeValueForKey() below. Both lists have
    // no setter here, since they change only through the assistant's own methods.
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVFontAssistant, platform::Object>("ZVFontAssistant")
            .property("availableFontFamilies",
                      [](const ZVFontAssistant& a) { return stringListValue(a.availableFontFamilies()); }, nullptr)
            .property("stylesInSelectedFontFamily",
                      [](const ZVFontAssistant& a) { return stringListValue(a.stylesInSelectedFontFamily()); }, nullptr)
            .property("selectedFamily", &ZVFontAssistant::selectedFamily, &ZVFontAssistant::setSelectedFamily)
            .property("automaticallyAddsFamilies", &ZVFontAssistant::automaticallyAddsFamilies,
                      &ZVFontAssistant::setAutomaticallyAddsFamilies)
            .build();
    return info;
}

std::shared_ptr<ZVFontAssistant> ZVFontAssistant::sharedFontAssistant()
{
    // Main thread only, as the text system.
    static const std::shared_ptr<ZVFontAssistant> shared = std::make_shared<ZVFontAssistant>(
        platform::Bundle::mainBundle().pathForResource(QStringLiteral("BundledFonts"), QStringLiteral("plist")));
    return shared;
}

ZVFontAssistant::ZVFontAssistant(const QString& bundledFontsPath)
{
    loadFamilies(bundledFontsPath);
}

void ZVFontAssistant::loadFamilies(const QString& path)
{
    std::vector<BundledFont> entries = readBundledFonts(path);
    // Families of the "System" group are dropped before sorting, so they leave neither a title nor
    // a separator behind.
    std::erase_if(entries, [](const BundledFont& e) { return e.groupName == QLatin1String("System"); });
    // The loop below starts a section whenever the group name changes, so entries of one group
    // must be neighbours or its title would appear twice.
    std::stable_sort(entries.begin(), entries.end(), [](const BundledFont& a, const BundledFont& b) {
        const int byGroup = customGroupNameCompare(a.groupName, b.groupName);
        return byGroup != 0 ? byGroup < 0 : a.familyName.compare(b.familyName) < 0;
    });
    QString currentGroup;
    for (const BundledFont& entry : entries) {
        // A separator goes before every section but the first. Group A with family x and group B
        // with family y give: title A, x, separator, title B, y.
        if (entry.groupName != currentGroup) {
            if (!currentGroup.isEmpty())
                m_fontFamilies << BundledFontPlistSeparator;
            currentGroup = entry.groupName;
            m_fontFamilies << BundledFontPlistSectionTitlePrefix + currentGroup;
        }
        // A family listed in several groups stays only in the group that sorts first.
        if (!m_fontFamilies.contains(entry.familyName))
            m_fontFamilies << entry.familyName;
    }
}

// Null ends the call before the list is touched, so clearing the selection adds no entry.
std::vector<FontFamilyMember> ZVFontAssistant::membersOfFamily(const QString& family)
{
    if (family.isNull())
        return {};
    if (m_automaticallyAddsFamilies && !m_fontFamilies.contains(family)) {
        changeValueForKey(u"availableFontFamilies", [&] {
            // The user section sits at the front and is made on first need. Adding X to a list
            // without it gives title, X, separator, then the old entries; adding Y next gives
            // title, Y, X, separator. The title must stay at index 0, as that is how the section
            // is recognized.
            const QString userTitle = BundledFontPlistSectionTitlePrefix + BundledFontPlistUserSectionTitle;
            if (!m_fontFamilies.isEmpty() && m_fontFamilies.front() == userTitle) {
                m_fontFamilies.insert(1, family);   // the newest user family first
            } else {
                m_fontFamilies.insert(0, userTitle);
                m_fontFamilies.insert(1, family);
                m_fontFamilies.insert(2, BundledFontPlistSeparator);
            }
        });
    }
    return FontManager::sharedFontManager().availableMembersOfFontFamily(family);
}

void ZVFontAssistant::setSelectedFamily(const QString& family)
{
    changeValueForKey(u"selectedFamily", [&] {
        // QString's comparison treats null and empty as equal, so nullness is compared separately.
        // The two differ in membersOfFamily(), which looks up an empty name but not a null one.
        if (family == m_selectedFamily && family.isNull() == m_selectedFamily.isNull())
            return;
        m_selectedFamily = family;
        // Runs inside the selectedFamily change, so the style names already fit the new family
        // when that change ends.
        updateStylesInSelectedFamily();
    });
}

void ZVFontAssistant::updateStylesInSelectedFamily()
{
    changeValueForKey(u"stylesInSelectedFontFamily",
                      [&] { m_stylesInSelectedFontFamily = faceNames(membersOfFamily(m_selectedFamily)); });
}

void ZVFontAssistant::setAutomaticallyAddsFamilies(bool adds)
{
    // Switching this on does not add the family already selected; it enters the list at the next
    // lookup of its members.
    changeValueForKey(u"automaticallyAddsFamilies", [&] { m_automaticallyAddsFamilies = adds; });
}

QString ZVFontAssistant::faceOfFontWithFamily(const QString& family, const QString& style)
{
    for (const FontFamilyMember& member : membersOfFamily(family)) {
        // Styles are compared in localized form, the form localizedStyleNameOfFont() returns, and
        // the first matching face wins.
        if (localized(member.faceName) == style)
            return member.fontName;
    }
    return QString();
}

Font ZVFontAssistant::tryConvertFontToHaveTrait(const Font& font, FontTraitMask trait) const
{
    return convertByTable(addTraitTable, font, trait);
}

Font ZVFontAssistant::tryConvertFontToNotHaveTrait(const Font& font, FontTraitMask trait) const
{
    return convertByTable(removeTraitTable, font, trait);
}

Font ZVFontAssistant::convertFontToHaveTrait(const Font& font, FontTraitMask trait)
{
    const Font converted = tryConvertFontToHaveTrait(font, trait);
    // The table is asked first because the font manager's answer for the listed faces is not the
    // wanted one.
    return converted ? converted : FontManager::sharedFontManager().convertFontToHaveTrait(font, trait);
}

Font ZVFontAssistant::convertFontToNotHaveTrait(const Font& font, FontTraitMask trait)
{
    const Font converted = tryConvertFontToNotHaveTrait(font, trait);
    return converted ? converted : FontManager::sharedFontManager().convertFontToNotHaveTrait(font, trait);
}

bool ZVFontAssistant::isItalic(const Font& font) const
{
    const QString name = font.fontName();
    // The listed bold faces are italic whatever their symbolic traits say, and DigitalStrip is
    // not, so both are settled by name before the traits are read.
    for (const char* bold : boldItalicFaces) {
        if (name == QLatin1String(bold))
            return true;
    }
    if (name == QLatin1String("DigitalStrip"))
        return false;
    return font.symbolicTraits() & ItalicFontMask;
}

bool ZVFontAssistant::isBold(const Font& font) const
{
    return font.symbolicTraits() & BoldFontMask;
}

Font ZVFontAssistant::fontWithTraitToggled(const Font& font, FontTraitMask trait)
{
    // Stops a null font before either conversion could pass it to the font manager.
    if (font.isNull())
        return Font();
    // The font's own traits decide, not isItalic().
    return (font.symbolicTraits() & trait) ? convertFontToNotHaveTrait(font, trait) : convertFontToHaveTrait(font, trait);
}

Font ZVFontAssistant::fontWithBoldToggled(const Font& font)
{
    return fontWithTraitToggled(font, BoldFontMask);
}

Font ZVFontAssistant::fontWithItalicToggled(const Font& font)
{
    // For the faces in boldItalicFaces this changes nothing: both tables map them to themselves,
    // whichever way the traits send the call.
    return fontWithTraitToggled(font, ItalicFontMask);
}

QString ZVFontAssistant::localizedStyleNameOfFont(const Font& font)
{
    QString face = font.faceName();
    if (face.isEmpty() && !font.familyName().isEmpty() && !font.fontName().isEmpty()) {
        // Reached only when the font reports no face name itself. The family's members are then
        // searched by font name, which can add the family to the list as any lookup does.
        for (const FontFamilyMember& member : membersOfFamily(font.familyName())) {
            if (member.fontName == font.fontName()) {
                face = member.faceName;
                break;
            }
        }
    }
    return localized(face.isEmpty() ? QStringLiteral("Regular") : face);
}
