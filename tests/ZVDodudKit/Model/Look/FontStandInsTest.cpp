// The lettering families the default styles name ("BadaBoom BB" for sound effects, "Lint
// McCree Intl BB" for dialogue) are not free: on a user's machine, where the test font
// set's stand-in faces are not installed, they resolve through the program's own font
// configuration (loaded by the kit's initialiser) to the installed free faces of the same
// kind, and only without those to the user font. The sound effect drawn so is left in
// test-output/balloons/lettering-stand-in.png.

#include <tests/support/LogCapture.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/Pixels.h>
#include <tests/support/TestPaths.h>

#include <ZVDodudKit/Model/Drawing/PlainDrawingContext.h>

#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleDefaults.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

#include <Platform/Text/Font.h>
#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Text/FontDatabase.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FontStandInsTest : public modeltest::ModelTest {
protected:
    void TearDown() override
    {
        qputenv("FONTCONFIG_FILE", previous);
        platform::FontDatabase::shared().reload();
    }

    // The faces a user's machine has from the install script, without the test set's
    // lettering stand-ins; `withDisplayFace` false leaves out the sound-effect face.
    void useInstalledFaces(bool withDisplayFace)
    {
        QByteArray dirs = "<dir>/usr/share/fonts/truetype/dejavu</dir><dir>/usr/share/fonts/opentype/comic-neue</dir>";
        if (withDisplayFace)
            dirs += "<dir>/usr/share/fonts/opentype/league-spartan</dir>";
        const QString file = folder.filePath(QStringLiteral("fonts.conf"));
        QFile conf(file);
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\"><fontconfig>" + dirs +
                   "<alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>"
                   "<cachedir>" + folder.filePath(QStringLiteral("cache")).toUtf8() + "</cachedir></fontconfig>");
        conf.close();
        qputenv("FONTCONFIG_FILE", file.toUtf8());
        platform::FontDatabase::shared().reload();
        ASSERT_TRUE(platform::FontDatabase::shared().facesOfFamily(QStringLiteral("Lint McCree Intl BB")).empty());
    }

    QByteArray previous = qgetenv("FONTCONFIG_FILE");
    QTemporaryDir folder;
};

TEST_F(FontStandInsTest, DefaultFamiliesResolveToInstalledFacesOfTheirKind)
{
    ASSERT_NO_FATAL_FAILURE(useInstalledFaces(true));
    tftest::LogCapture log;
    const auto lettering = Stylesheet::defaultStyleForType(QStringLiteral("Lettering"));
    const platform::Font effects = platform::Font::fromValue(lettering->valueForKey(StyleFontFont));
    EXPECT_EQ(effects.familyName(), QStringLiteral("League Spartan"));
    EXPECT_EQ(effects.fontName(), QStringLiteral("LeagueSpartan-Black"));   // the display weight
    EXPECT_EQ(log.count(QStringLiteral("Font: 'BadaBoom BB' not available defaulting to system font")), 0);

    const platform::Font dialogue = platform::Font::fromValue(ZVDodudModel::defaultStyleFont(QStringLiteral("Lint McCree Intl BB")));
    EXPECT_EQ(dialogue.familyName(), QStringLiteral("Comic Neue"));
    EXPECT_EQ(dialogue.fontName(), QStringLiteral("ComicNeue-Regular"));
    const auto balloon = Stylesheet::defaultStyleForType(QStringLiteral("Balloon"));
    EXPECT_EQ(platform::Font::fromValue(balloon->valueForKey(StyleFontFont)).familyName(), QStringLiteral("Comic Neue"));

    // The sound effect as a user's machine draws it, for a person to look at.
    auto effect = Lettering::letteringWithStyleAndText(lettering, QStringLiteral("WHAM!"));
    effect->moveToPoint(platform::Point(200, 90));
    auto bitmap = tftest::makeBitmap(800, 360, 2, true);
    bitmap->setFillColor(platform::RGBAColor{1, 1, 1, 1});
    bitmap->fillRect(platform::Rect(0, 0, 400, 180));
    ZVDodudModel::PlainDrawingContext context(bitmap.get());
    context.drawingScale = 2;
    effect->drawWithContext(context);
    EXPECT_TRUE(bitmap->image().save(tftest::testOutputPath(QStringLiteral("balloons/lettering-stand-in.png"))));
}

TEST_F(FontStandInsTest, WithoutTheStandInTheUserFontStays)
{
    ASSERT_NO_FATAL_FAILURE(useInstalledFaces(false));
    tftest::LogCapture log;
    const auto lettering = Stylesheet::defaultStyleForType(QStringLiteral("Lettering"));
    EXPECT_EQ(log.count(QStringLiteral("Font: 'BadaBoom BB' not available defaulting to system font")), 1);
    EXPECT_EQ(platform::Font::fromValue(lettering->valueForKey(StyleFontFont)).familyName(), QStringLiteral("DejaVu Sans"));
}

}  // namespace
