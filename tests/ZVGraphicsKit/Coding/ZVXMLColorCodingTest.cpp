/*
 * Checks how colours survive a trip through the XML format: which colour space each is stored in,
 * how the ICC profile in a side file decides what a CMYK colour reads back as, and which warnings
 * come up on the way. Platform values go through the write, read and roundTrip helpers of the
 * shared fixture and are then compared, with a tolerance only where colour management does the
 * conversion. The side-file tests depend on order: writing the document creates the profile file,
 * the test then removes or overwrites that file, and only after that is the document read.
 */
#include "CodingTestSupport.h"

#include <tests/support/Files.h>

#include <ZVGraphicsKit/Coding/ZVDeviceCMYKProfile.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/ShadowValue.h>
#include <Platform/Text/TextAttributes.h>

#include <QFile>

#include <lcms2.h>

using namespace platform;
using codingtest::CodingTest;

namespace {

class ZVXMLColorCodingTest : public CodingTest {
protected:
    // Side files are numbered from 1, and the name is the same one the XML carries in its zv:path
    // attribute, so this path and the references in the document have to change together.
    QString profileFile(int n) const { return path(QStringLiteral("color-profile-%1").arg(n)); }
};

// The ICC data of lcms2's Lab space: a colour space of a model the format has no
// element for.
QByteArray labProfileData()
{
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsUInt32Number size = 0;
    // The first save has no buffer and only reports the size needed; the second one fills the
    // array allocated to that size.
    cmsSaveProfileToMem(lab, nullptr, &size);
    QByteArray data(qsizetype(size), '\0');
    cmsSaveProfileToMem(lab, data.data(), &size);
    cmsCloseProfile(lab);
    return data;
}

}  // namespace

TEST_F(ZVXMLColorCodingTest, ColoursOfEachSpaceRoundTrip)
{
    // The two device cases expect another space than they start from, because device RGB and
    // device white come back as their calibrated twins with unchanged numbers. CMYK has an element
    // of its own and stays device CMYK.
    const struct {
        const char* what;
        Color color;
        Color expected;
    } cases[] = {
        {"calibrated RGB", Color::colorWithCalibratedRed(0.25, 0.5, 0.75, 0.125), Color::colorWithCalibratedRed(0.25, 0.5, 0.75, 0.125)},
        {"device RGB is stored calibrated", Color::colorWithDeviceRed(1, 0.5, 0), Color::colorWithCalibratedRed(1, 0.5, 0)},
        {"calibrated white", Color::colorWithCalibratedWhite(0.5, 0.25), Color::colorWithCalibratedWhite(0.5, 0.25)},
        {"device white is stored calibrated", Color::colorWithDeviceWhite(0.75), Color::colorWithCalibratedWhite(0.75)},
        {"device CMYK", Color::colorWithDeviceCyan(0.1, 0.2, 0.3, 0.4, 0.5), Color::colorWithDeviceCyan(0.1, 0.2, 0.3, 0.4, 0.5)},
    };
    for (const auto& c : cases) {
        QList<ZVXMLUnarchiver::Warning> warnings;
        EXPECT_EQ(roundTrip(c.color.toValue(), &warnings), c.expected.toValue()) << c.what;
        EXPECT_TRUE(warnings.isEmpty()) << c.what;
    }
}

TEST_F(ZVXMLColorCodingTest, CMYKColoursShareOneProfileSideFile)
{
    const Value first = Color::colorWithDeviceCyan(1, 0, 0, 0).toValue();
    const Value second = Color::colorWithDeviceCyan(0, 0.5, 0.25, 0.125, 0.75).toValue();
    // Red stands between the two CMYK colours to show that an RGB colour neither adds a side file
    // nor breaks the sharing: the XML refers to color-profile-1 twice, yet no second file exists.
    const QString file = write(Value(ValueList{first, Color::redColor().toValue(), second}));
    EXPECT_EQ(tftest::readFile(profileFile(1)), ZVDeviceCMYKProfileData());
    EXPECT_FALSE(QFile::exists(profileFile(2)));
    const QByteArray xml = tftest::readFile(file);
    EXPECT_EQ(xml.count(R"(<zva:profile-data zv:path="color-profile-1" zva:version="1"/>)"), 2);
    EXPECT_TRUE(xml.contains(R"(<zv:device-cmyk-color-type zva:c="0" zva:m="0.5" zva:y="0.25" zva:k="0.125" zva:a="0.75"><zv:custom-space-color zva:component-count="5">)"));
    EXPECT_EQ(xmllintProblems(file), QString());

    // Without the side file the colours come from their CMYK attributes, with one warning.
    ASSERT_TRUE(QFile::remove(profileFile(1)));
    // Both CMYK colours refer to the removed file, so a single entry here shows that the warning
    // is given per file and not per colour.
    QList<ZVXMLUnarchiver::Warning> warnings;
    EXPECT_EQ(read(file, &warnings), Value(ValueList{first, Color::redColor().toValue(), second}));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].value(QStringLiteral("type")).toString(), QStringLiteral("Missing colorspace"));
    EXPECT_EQ(warnings[0].value(QStringLiteral("description")).toString(), QStringLiteral("The colorspace file: color-profile-1 is missing"));
}

TEST_F(ZVXMLColorCodingTest, SideFilesAreReadByWhatTheyHold)
{
    const Color cmyk = Color::colorWithDeviceCyan(0.5, 0, 0.25, 0);
    // Another program's CMYK profile: here the same one with a creation date.
    QByteArray foreign = ZVDeviceCMYKProfileData();
    // Byte 25 lies in the creation date of the ICC header. Changing it makes the bytes differ from
    // the program's own profile while the colour data stay readable, so the profile counts as a
    // foreign one.
    foreign[25] = 7;
    const struct {
        const char* what;
        QByteArray sideFile;
        std::optional<Color> expected;   // nothing: a custom-space colour
        QStringList warnings;
    } cases[] = {
        {"this program's device profile", ZVDeviceCMYKProfileData(), cmyk, {}},
        {"another profile", foreign, std::nullopt, {}},
        {"no profile at all", "not a profile", cmyk, {QStringLiteral("Missing colorspace")}},
    };
    for (const auto& c : cases) {
        // The document is written anew for each case, and the side file is replaced only
        // afterwards, since writing puts the program's own profile there.
        const QString file = write(Value(ValueList{cmyk.toValue()}));
        QFile side(profileFile(1));
        ASSERT_TRUE(side.open(QIODevice::WriteOnly | QIODevice::Truncate));
        side.write(c.sideFile);
        side.close();
        QList<ZVXMLUnarchiver::Warning> warnings;
        // The value stays in a named variable because fromValue returns a pointer that the lines
        // below go on using.
        const Value back = read(file, &warnings).toList().value(0);
        const Color* color = Color::fromValue(back);
        ASSERT_TRUE(color) << c.what;
        if (c.expected) {
            EXPECT_EQ(*color, *c.expected) << c.what;
        } else {
            EXPECT_EQ(color->space(), Color::Space::Custom) << c.what;
            // The numbers come back as they were written, without conversion: only the space they
            // are measured in has changed.
            EXPECT_EQ(color->components(), cmyk.components()) << c.what;
            EXPECT_EQ(color->colorSpace()->iccProfileData(), foreign) << c.what;
        }
        EXPECT_EQ(warningTypes(warnings), c.warnings) << c.what;
    }
}

TEST_F(ZVXMLColorCodingTest, ColoursOfOtherProfilesAreConverted)
{
    // A CMYK profile of its own is stored as device CMYK (the format's CMYK space).
    const auto cmykSpace = ColorProfile::createWithICCProfileData(ZVDeviceCMYKProfileData());
    ASSERT_TRUE(cmykSpace);
    // The components are the four inks followed by alpha, so this is opaque pure magenta.
    const std::optional<Color> custom = Color::colorWithColorSpace(cmykSpace, {0, 1, 0, 0, 1});
    ASSERT_TRUE(custom);
    const Color back = *Color::fromValue(roundTrip(custom->toValue()));
    EXPECT_EQ(back.space(), Color::Space::DeviceCMYK);

    // A Lab colour has no element of its own: it is stored as RGB.
    const auto labSpace = ColorProfile::createWithICCProfileData(labProfileData());
    ASSERT_TRUE(labSpace);
    // L 100 with a and b at 0 is white, so after conversion the red component must be close to 1.
    // The last number is alpha.
    const std::optional<Color> lab = Color::colorWithColorSpace(labSpace, {100, 0, 0, 1});
    ASSERT_TRUE(lab);
    const Value read = roundTrip(lab->toValue());
    const Color* rgb = Color::fromValue(read);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->space(), Color::Space::CalibratedRGB);
    EXPECT_NEAR(rgb->redComponent(), 1, 0.01);
}

TEST_F(ZVXMLColorCodingTest, ShadowsAndTextCarryTheirColours)
{
    // The same shadow is stored on its own and as a text attribute, so its half-transparent colour
    // has to survive both directly in a list and nested inside the attributes of a string.
    const Value shadow = ShadowValue(Size(2, -2), 3, Color::colorWithCalibratedWhite(0, 0.5).toValue()).toValue();
    const AttributedString text(QStringLiteral("ink"), {
        {NSForegroundColorAttributeName, Color::colorWithDeviceCyan(0, 0, 0, 1).toValue()},
        {NSBackgroundColorAttributeName, Color::colorWithCalibratedRed(1, 1, 0).toValue()},
        {NSShadowAttributeName, shadow},
    });
    const QString file = write(Value(ValueList{shadow, text.toValue()}));
    QList<ZVXMLUnarchiver::Warning> warnings;
    EXPECT_EQ(read(file, &warnings), Value(ValueList{shadow, text.toValue()}));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(xmllintProblems(file), QString());
}
