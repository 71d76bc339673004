#pragma once

// The fonts a comic offers: the family list of the font pop-up, grouped into sections
// as "BundledFonts.plist" lists them; the selected family and its face names; faces by
// family and localized style; bold and italic conversions that know the lettering
// faces the font manager does not relate as a letterer expects. One shared instance,
// main thread only.

#include <Platform/Core/Object.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/FontTraits.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace ZVGraphicsKit {

// Entries of the family list that are not families.
inline const QString BundledFontPlistSectionTitlePrefix = QStringLiteral("__ZVSectionTitle:");
inline const QString BundledFontPlistSeparator = QStringLiteral("__ZVSeparator");
// The group of families added at run time.
inline const QString BundledFontPlistUserSectionTitle = QStringLiteral("User");

}  // namespace ZVGraphicsKit

class ZVFontAssistant : public platform::Object {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Made at the first call, from the main bundle's "BundledFonts.plist".
    static std::shared_ptr<ZVFontAssistant> sharedFontAssistant();

    // An assistant whose family list comes from the property list at that path (the
    // shared one reads the main bundle's).
    explicit ZVFontAssistant(const QString& bundledFontsPath);

    // The family list itself: section titles, separators and families in display
    // order. Observable as "availableFontFamilies".
    const QStringList& availableFontFamilies() const { return m_fontFamilies; }

    const QString& selectedFamily() const { return m_selectedFamily; }
    void setSelectedFamily(const QString& family);
    // The face names of the selected family. Observable as "stylesInSelectedFontFamily".
    const QStringList& stylesInSelectedFontFamily() const { return m_stylesInSelectedFontFamily; }

    bool automaticallyAddsFamilies() const { return m_automaticallyAddsFamilies; }
    void setAutomaticallyAddsFamilies(bool adds);

    // The font name of the family's face whose localized face name is `style`; empty
    // when there is none.
    QString faceOfFontWithFamily(const QString& family, const QString& style);

    platform::Font convertFontToHaveTrait(const platform::Font& font, platform::FontTraitMask trait);
    platform::Font convertFontToNotHaveTrait(const platform::Font& font, platform::FontTraitMask trait);
    bool isItalic(const platform::Font& font) const;
    bool isBold(const platform::Font& font) const;
    platform::Font fontWithBoldToggled(const platform::Font& font);
    platform::Font fontWithItalicToggled(const platform::Font& font);
    QString localizedStyleNameOfFont(const platform::Font& font);

private:
    void loadFamilies(const QString& path);
    std::vector<platform::FontFamilyMember> membersOfFamily(const QString& family);
    void updateStylesInSelectedFamily();
    platform::Font tryConvertFontToHaveTrait(const platform::Font& font, platform::FontTraitMask trait) const;
    platform::Font tryConvertFontToNotHaveTrait(const platform::Font& font, platform::FontTraitMask trait) const;
    platform::Font fontWithTraitToggled(const platform::Font& font, platform::FontTraitMask trait);

    QStringList m_fontFamilies;
    QStringList m_stylesInSelectedFontFamily;
    QString m_selectedFamily;
    bool m_automaticallyAddsFamilies = false;
};
