/*
 * Checks how fonts are found by name, compared, converted to related faces and handed to Qt. The
 * tests look up a face, ask the font or the shared font manager about it, and compare PostScript
 * names, traits, weights and sizes with those of the fixture fonts. A failed lookup gives a null
 * font, while a conversion that finds no suitable face gives back the font it was passed. The
 * expected names and numbers belong to the installed fixture faces, so changing those fonts means
 * changing the tables here.
 */
#include <Platform/Text/Font.h>
#include <Platform/Text/FontManager.h>

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QTextLayout>

using namespace platform;

// The fonts are those of tests/fixtures/fonts.conf: DejaVu, Comic Neue and the small
// lettering fixtures.

namespace {

// Looks up a face that the fixtures must provide. It uses EXPECT because ASSERT cannot be used in
// a function that returns a value, so after a failure the test goes on with a null font.
Font font(const char* name, double size = 12)
{
    Font f = Font::fontWithName(QString::fromLatin1(name), size);
    EXPECT_FALSE(f.isNull()) << name;
    return f;
}

}  // namespace

// Looks each face up at size 14 and compares everything the font reports about itself. The weights
// run on a scale where light faces are 3, regular ones 5 and bold ones 9.
TEST(Font, FacesComeFromFontconfig)
{
    struct Case {
        const char* name;
        const char* family;
        const char* face;
        int weight;
        FontTraitMask traits;
    } cases[] = {
        {"DejaVuSans", "DejaVu Sans", "Book", 5, 0},
        {"DejaVuSansCondensed-Bold", "DejaVu Sans", "Condensed Bold", 9, BoldFontMask | CondensedFontMask},
        {"DejaVuSans-ExtraLight", "DejaVu Sans", "ExtraLight", 3, 0},
        {"ComicNeue-Light", "Comic Neue", "Light", 3, 0},
        {"ComicNeue-BoldItalic", "Comic Neue", "Bold Italic", 9, BoldFontMask | ItalicFontMask},
        {"LintMcCreeIntlBB-Italic", "Lint McCree Intl BB", "Italic", 5, ItalicFontMask},
        // The fixture's upright face says it is italic; the font reports what the file says.
        {"DigitalStrip", "DigitalStrip", "Regular", 5, ItalicFontMask},
        // A full name finds the face too.
        {"Comic Neue Bold", "Comic Neue", "Bold", 9, BoldFontMask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Font f = font(c.name, 14);
        EXPECT_EQ(f.familyName(), QString::fromLatin1(c.family));
        EXPECT_EQ(f.faceName(), QString::fromLatin1(c.face));
        EXPECT_EQ(f.weight(), c.weight);
        EXPECT_EQ(f.traits(), c.traits);
        // Only the two lowest bits, italic (1) and bold (2), are compared. For the condensed bold
        // face that leaves bold alone, and the condensed bit is not tested here.
        EXPECT_EQ(f.symbolicTraits() & 3u, c.traits & 3u);
        EXPECT_EQ(f.pointSize(), 14);
    }
    // A font found by its full name still reports its PostScript name, so either spelling leads to
    // one identity.
    EXPECT_EQ(font("Comic Neue Bold").fontName(), QStringLiteral("ComicNeue-Bold"));
    EXPECT_EQ(font("ComicNeue-Bold").displayName(), QStringLiteral("Comic Neue Bold"));
}

// An unknown or missing name gives a null font and no substitute, but a size of zero or less is
// replaced by the default size.
TEST(Font, MissingNamesAndDefaultSize)
{
    EXPECT_TRUE(Font::fontWithName(QStringLiteral("AntiHeroIntlBBBold"), 12).isNull());
    EXPECT_TRUE(Font::fontWithName(QString(), 12).isNull());
    EXPECT_EQ(Font::fontWithName(QStringLiteral("DejaVuSans"), 0).pointSize(), Font::DefaultPointSize);
    EXPECT_EQ(Font::fontWithName(QStringLiteral("DejaVuSans"), -3).pointSize(), Font::DefaultPointSize);
    const Font user = Font::userFontOfSize(9);
    EXPECT_EQ(user.fontName(), QStringLiteral("DejaVuSans"));
    EXPECT_EQ(user.pointSize(), 9);
}

// Two fonts are equal as values when they resolve to the same face at the same size, whichever
// name was used to find them.
TEST(Font, IsAValue)
{
    const Value a = font("ComicNeue-Bold", 12).toValue();
    EXPECT_EQ(a, font("Comic Neue Bold", 12).toValue());
    EXPECT_NE(a, font("ComicNeue-Bold", 13).toValue());
    EXPECT_NE(a, font("ComicNeue-Regular", 12).toValue());
    EXPECT_EQ(Font::fromValue(a).fontName(), QStringLiteral("ComicNeue-Bold"));
    // A string that happens to be a font's name is not looked up. Only a value made from a font
    // converts back to one.
    EXPECT_TRUE(Font::fromValue(Value(QStringLiteral("ComicNeue-Bold"))).isNull());
    EXPECT_TRUE(Font().toValue().isNil());
    // Equal values must hash alike, even when they come from separate lookups, or they could not
    // serve as keys.
    EXPECT_EQ(a.hash(), font("ComicNeue-Bold", 12).toValue().hash());
}

TEST(FontManager, FamiliesAndMembers)
{
    const FontManager& manager = FontManager::sharedFontManager();
    const QStringList families = manager.availableFontFamilies();
    EXPECT_TRUE(families.contains(QStringLiteral("Comic Neue")));
    EXPECT_TRUE(families.contains(QStringLiteral("Lint McCree Intl BB")));
    // Condensed faces belong to their typographic family.
    EXPECT_FALSE(families.contains(QStringLiteral("DejaVu Sans Condensed")));
    QStringList sorted = families;
    // Sorting a copy without regard to case and comparing it with the original shows that the list
    // already comes in that order.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(families, sorted);

    QStringList faces;
    // Each member is flattened to "face/name/weight/traits", so one comparison covers the fields
    // and the order: by rising weight, with the upright face before the italic.
    for (const FontFamilyMember& m : manager.availableMembersOfFontFamily(QStringLiteral("Comic Neue")))
        faces << m.faceName + QLatin1Char('/') + m.fontName + QLatin1Char('/') + QString::number(m.weight)
                     + QLatin1Char('/') + QString::number(m.traits);
    EXPECT_EQ(faces, QStringList({"Light/ComicNeue-Light/3/0", "Light Italic/ComicNeue-LightItalic/3/1",
                                  "Regular/ComicNeue-Regular/5/0", "Italic/ComicNeue-Italic/5/1",
                                  "Bold/ComicNeue-Bold/9/2", "Bold Italic/ComicNeue-BoldItalic/9/3"}));
    EXPECT_TRUE(manager.availableMembersOfFontFamily(QStringLiteral("No Such Family")).empty());
    // Family names are matched with their case.
    EXPECT_TRUE(manager.availableMembersOfFontFamily(QStringLiteral("comic neue")).empty());
}

// A conversion looks for a sibling face in the same family and keeps the size. A trait can force a
// jump in weight, as from Light (3) to Bold (9). ExtraLight has no slanted face of its own weight,
// so adding italic leads to the regular Oblique.
TEST(FontManager, TraitConversions)
{
    // Says which of the two conversion calls a row uses. The Unbold and Unitalic masks remove a
    // trait through the Have call.
    enum Op { Have, NotHave };
    struct Case {
        const char* from;
        Op op;
        FontTraitMask trait;
        // Where this equals the starting name, the conversion is expected to hand the font back
        // unchanged.
        const char* to;
    } cases[] = {
        {"ComicNeue-Regular", Have, BoldFontMask, "ComicNeue-Bold"},
        {"ComicNeue-Italic", Have, BoldFontMask, "ComicNeue-BoldItalic"},
        {"ComicNeue-Light", Have, BoldFontMask, "ComicNeue-Bold"},
        {"ComicNeue-Bold", Have, ItalicFontMask, "ComicNeue-BoldItalic"},
        {"ComicNeue-Light", Have, ItalicFontMask, "ComicNeue-LightItalic"},
        {"ComicNeue-BoldItalic", NotHave, BoldFontMask, "ComicNeue-Italic"},
        {"ComicNeue-BoldItalic", NotHave, ItalicFontMask, "ComicNeue-Bold"},
        {"ComicNeue-BoldItalic", NotHave, BoldFontMask | ItalicFontMask, "ComicNeue-Regular"},
        {"DejaVuSansCondensed", Have, BoldFontMask, "DejaVuSansCondensed-Bold"},
        {"DejaVuSansCondensed-BoldOblique", NotHave, ItalicFontMask, "DejaVuSansCondensed-Bold"},
        {"DejaVuSans", Have, CondensedFontMask, "DejaVuSansCondensed"},
        {"DejaVuSansMono-Bold", Have, UnboldFontMask, "DejaVuSansMono"},
        {"DejaVuSerif-BoldItalic", Have, UnitalicFontMask, "DejaVuSerif-Bold"},
        // Nothing to change, or no face that has it: the font itself.
        {"DejaVuSans-Bold", Have, BoldFontMask, "DejaVuSans-Bold"},
        {"ComicNeue-Regular", NotHave, ItalicFontMask, "ComicNeue-Regular"},
        {"LintMcCreeIntlBB-Bold", Have, ItalicFontMask, "LintMcCreeIntlBB-Bold"},
        {"DejaVuSansMono", Have, CondensedFontMask, "DejaVuSansMono"},
        {"DejaVuSans-ExtraLight", Have, ItalicFontMask, "DejaVuSans-Oblique"},
    };
    const FontManager& manager = FontManager::sharedFontManager();
    for (const Case& c : cases) {
        // Names the failing row by its operation, for example "ComicNeue-Light + 2" for adding
        // bold.
        SCOPED_TRACE(std::string(c.from) + (c.op == Have ? " + " : " - ") + std::to_string(c.trait));
        const Font from = font(c.from, 17);
        const Font to = c.op == Have ? manager.convertFontToHaveTrait(from, c.trait)
                                     : manager.convertFontToNotHaveTrait(from, c.trait);
        EXPECT_EQ(to.fontName(), QString::fromLatin1(c.to));
        // The odd size 17 shows that the size is carried over and not reset to the default of the
        // new face.
        EXPECT_EQ(to.pointSize(), 17);
    }
    // A null font stays null, since there is no family to search.
    EXPECT_TRUE(manager.convertFontToHaveTrait(Font(), BoldFontMask).isNull());
}

TEST(FontManager, FamilyFaceAndSizeConversions)
{
    const FontManager& manager = FontManager::sharedFontManager();
    // Changing the family keeps the traits, weight and size, so bold italic at 11 stays bold
    // italic at 11.
    EXPECT_EQ(manager.convertFontToFamily(font("ComicNeue-BoldItalic", 11), QStringLiteral("DejaVu Serif")),
              font("DejaVuSerif-BoldItalic", 11));
    // The match is made on traits and not on face names: "Oblique" here and "Italic" there carry
    // the same italic trait.
    EXPECT_EQ(manager.convertFontToFamily(font("DejaVuSans-Oblique"), QStringLiteral("Comic Neue")).fontName(),
              QStringLiteral("ComicNeue-Italic"));
    // ExtraLight and Light both have weight 3, which is how the light face is chosen over the
    // regular one.
    EXPECT_EQ(manager.convertFontToFamily(font("DejaVuSans-ExtraLight"), QStringLiteral("Comic Neue")).fontName(),
              QStringLiteral("ComicNeue-Light"));
    EXPECT_EQ(manager.convertFontToFamily(font("ComicNeue-Bold"), QStringLiteral("Nope")), font("ComicNeue-Bold"));
    // Naming a face replaces everything but the size, so the bold of the old font is dropped.
    EXPECT_EQ(manager.convertFontToFace(font("ComicNeue-Bold", 30), QStringLiteral("DejaVuSans")), font("DejaVuSans", 30));
    EXPECT_EQ(manager.convertFontToFace(font("ComicNeue-Bold", 30), QStringLiteral("Nope")), font("ComicNeue-Bold", 30));
    EXPECT_EQ(manager.convertFontToSize(font("ComicNeue-Bold", 30), 8.5), font("ComicNeue-Bold", 8.5));
}

// Unlike the conversions, this lookup has no font to fall back on, so a family without the
// requested traits gives null. The bold trait outranks the weight: bold with weight 3 still finds
// the Bold face.
TEST(FontManager, FontWithFamilyTraitsAndWeight)
{
    struct Case {
        const char* family;
        FontTraitMask traits;
        int weight;
        const char* expected;   // nullptr: no font
    } cases[] = {
        {"Comic Neue", 0, 5, "ComicNeue-Regular"},
        {"Comic Neue", 0, 3, "ComicNeue-Light"},
        {"Comic Neue", ItalicFontMask, 5, "ComicNeue-Italic"},
        {"Comic Neue", ItalicFontMask | BoldFontMask, 5, "ComicNeue-BoldItalic"},
        {"Comic Neue", BoldFontMask, 3, "ComicNeue-Bold"},
        {"DejaVu Sans", CondensedFontMask | BoldFontMask, 5, "DejaVuSansCondensed-Bold"},
        {"Lint McCree Intl BB", ItalicFontMask, 5, "LintMcCreeIntlBB-Italic"},
        {"Lint McCree Intl BB", ItalicFontMask | BoldFontMask, 5, nullptr},
        {"Lint McCree Intl BB", 0, 5, "LintMcCreeIntlBB"},
        {"BadaBoom BB", 0, 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.traits) + " " + std::to_string(c.weight));
        const Font f = FontManager::sharedFontManager().fontWithFamily(QString::fromLatin1(c.family), c.traits, c.weight, 10);
        if (!c.expected) {
            // If a font is found after all, the message shows which one.
            EXPECT_TRUE(f.isNull()) << qPrintable(f.fontName());
            // No name or size can be compared for a font that is not expected to exist.
            continue;
        }
        EXPECT_EQ(f.fontName(), QString::fromLatin1(c.expected));
        EXPECT_EQ(f.pointSize(), 10);
    }
}

// Each face is followed along three routes into Qt: the raw font, the font that Qt matches for a
// QFont, and the font used in an actual layout. All must end at the same style.
TEST(Font, QtFontsResolveToTheSameFace)
{
    for (const char* name : {"DejaVuSans", "DejaVuSansCondensed-BoldOblique", "DejaVuSans-ExtraLight", "ComicNeue-Light",
                             "ComicNeue-BoldItalic", "LintMcCreeIntlBB-Bold", "DigitalStripItalic"}) {
        SCOPED_TRACE(name);
        const Font f = font(name, 20);
        const QRawFont raw = f.rawFont();
        ASSERT_TRUE(raw.isValid());
        EXPECT_EQ(raw.familyName(), f.familyName());
        EXPECT_EQ(raw.styleName(), f.faceName());
        // One pixel stands for one point, so size 20 gives 20 pixels.
        EXPECT_EQ(raw.pixelSize(), 20);

        // QFontInfo describes the font Qt really matched, not the one requested, so a silent
        // substitution would show up here.
        const QFontInfo info(f.qfont());
        EXPECT_EQ(info.family(), f.familyName());
        EXPECT_EQ(info.styleName(), f.faceName());

        // Laid out against the point device, the Qt font is as large as the font.
        QTextLayout layout(QStringLiteral("A"), f.qfont(), Font::pointPaintDevice());
        layout.beginLayout();
        // Lines may only be created between beginLayout and endLayout, and without one there would
        // be no glyph runs to inspect.
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // Must stop the test on failure, because front() below needs a run to exist.
        ASSERT_EQ(runs.size(), 1);
        // Without the point device Qt would scale points by the screen's resolution: at 96 dots
        // per inch, 20 points would become about 26.7 pixels.
        EXPECT_DOUBLE_EQ(runs.front().rawFont().pixelSize(), 20);
        EXPECT_EQ(runs.front().rawFont().styleName(), f.faceName());
    }
}

TEST(Font, AdvancementOfGlyphs)
{
    // The fixture faces advance "A" (glyph 1) by 600 (bold) and 520 (italic) per 1000 units.
    EXPECT_DOUBLE_EQ(font("LintMcCreeIntlBB-Bold", 10).advancementForGlyph(1).width, 6.0);
    // The advance scales with the size: 520 × 25 / 1000 = 13.
    EXPECT_DOUBLE_EQ(font("LintMcCreeIntlBB-Italic", 25).advancementForGlyph(1).width, 13.0);
    EXPECT_DOUBLE_EQ(font("LintMcCreeIntlBB-Italic", 25).advancementForGlyph(1).height, 0.0);
    // A null font has no glyphs to measure and answers with an empty size.
    EXPECT_EQ(Font().advancementForGlyph(1), Size());
}
