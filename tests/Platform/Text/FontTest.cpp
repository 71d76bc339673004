#include <Platform/Text/Font.h>
#include <Platform/Text/FontManager.h>

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>

using namespace platform;

TEST(Scratch, QtResolution)
{
    for (const auto& name : {"DejaVuSans", "DejaVuSansCondensed-Bold", "ComicNeue-Light", "ComicNeue-BoldItalic", "LintMcCreeIntlBB-Bold", "DigitalStripItalic", "DejaVuSans-ExtraLight"}) {
        Font f = Font::fontWithName(QString::fromLatin1(name), 20);
        ASSERT_TRUE(f) << name;
        QFontInfo info(f.qfont());
        QRawFont raw = f.rawFont();
        QRawFont fromQ = QRawFont::fromFont(f.qfont());
        printf("%s: fam=%s face=%s w=%d tr=%u | qt %s / %s px=%g | raw %s %s px=%g | fromQ %s %s\n", name, qPrintable(f.familyName()), qPrintable(f.faceName()), f.weight(), f.traits(),
               qPrintable(info.family()), qPrintable(info.styleName()), info.pixelSize() * 1.0, qPrintable(raw.familyName()), qPrintable(raw.styleName()), raw.pixelSize(),
               qPrintable(fromQ.familyName()), qPrintable(fromQ.styleName()));
    }
    Font u = Font::userFontOfSize(0);
    printf("user %s\n", qPrintable(u.description()));
}
