// Writes the bundled templates with the application's own template writer (with their
// Quick Look images and page thumbnails). Every comic template has the default
// stylesheet with two named styles of every style type beside the default one:
// - "blank" (the default template, "Blank (with Styles)"): one empty A4 page;
// - "grid-4", "grid-6": an A4 page of two by two or two by three panels;
// - "cover": an A4 page with a title band and one full panel below it;
// - "strip": a landscape A4 page with one tier of three panels;
// - "script": a script alone, a screenplay's first page, with its picture.
// Run by Resources/Templates/Blank/make-blank-template.sh and
// scripts/resources/make-templates.sh.
//
//     tf_make_blank_template <template path> [kind]

#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Storage/ApplicationStorage.h>
#include <Application/Documents/ToonfoldDocumentsInitialize.h>
#include <Application/Documents/Window/DodudWindowController.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/Graphics/Color.h>

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

using platform::Color;
using platform::Value;

// Fill values are stored as gradients, so a flat colour is wrapped in a gradient of one colour. A
// font colour is stored as a plain colour value and does not go through here.
Value solid(double r, double g, double b)
{
    return Value(ZVGradient::gradientWithSingleColor(Color::colorWithCalibratedRed(r, g, b)));
}

// A named style of the type: the default style with a few values changed.
struct NamedStyle {
    // Must name a type for which Stylesheet has a default style, because main copies that default
    // before it calls change.
    const char* type;
    const char* name;
    std::function<void(StyleDef&)> change;
};

// Builds the table on the first call and returns the same one afterwards. main adds the entries in
// this order, on top of the default styles.
const std::vector<NamedStyle>& namedStyles()
{
    static const std::vector<NamedStyle> styles = {
        {"Caption", "Narration", [](StyleDef& s) { s.changeValue(solid(1.0, 0.95, 0.6), StyleFillGradient); }},
        {"Caption", "Title Card", [](StyleDef& s) {
             // The nearly black fill needs white lettering to stay readable, so this entry changes
             // two values together.
             s.changeValue(solid(0.1, 0.1, 0.12), StyleFillGradient);
             s.changeValue(Color::colorWithCalibratedRed(1, 1, 1).toValue(), StyleFontColor);
         }},
        {"Panel", "Heavy Border", [](StyleDef& s) { s.changeFloatValue(6, StyleStrokeWidth); }},
        {"Panel", "Borderless", [](StyleDef& s) { s.changeBoolValue(false, StyleStrokeEnabled); }},
        {"Image", "Faded", [](StyleDef& s) { s.changeFloatValue(0.6f, StyleCompositeOpacity); }},
        {"Image", "Drop Shadow", [](StyleDef& s) { s.changeBoolValue(true, StyleShadowEnabled); }},
        {"Balloon", "Shout", [](StyleDef& s) { s.changeFloatValue(3, StyleStrokeWidth); }},
        {"Balloon", "Soft Shadow", [](StyleDef& s) { s.changeBoolValue(true, StyleShadowEnabled); }},
        {"Page", "Cream Paper", [](StyleDef& s) { s.changeValue(solid(0.99, 0.96, 0.88), StyleFillGradient); }},
        {"Page", "Night", [](StyleDef& s) { s.changeValue(solid(0.08, 0.08, 0.1), StyleFillGradient); }},
        {"Lettering", "Fire", [](StyleDef& s) { s.changeValue(solid(0.95, 0.35, 0.1), StyleFillGradient); }},
        {"Lettering", "Ice", [](StyleDef& s) { s.changeValue(solid(0.6, 0.85, 1.0), StyleFillGradient); }},
        {"Shape", "Red", [](StyleDef& s) { s.changeValue(solid(0.85, 0.15, 0.15), StyleFillGradient); }},
        {"Shape", "Blue", [](StyleDef& s) { s.changeValue(solid(0.15, 0.35, 0.85), StyleFillGradient); }},
        {"Stamp", "Faded", [](StyleDef& s) { s.changeFloatValue(0.5f, StyleCompositeOpacity); }},
        {"Stamp", "Drop Shadow", [](StyleDef& s) { s.changeBoolValue(true, StyleShadowEnabled); }},
    };
    return styles;
}

// The space between neighbouring panels, and between a cover's title band and the panel below it,
// in page units.
constexpr double kGutter = 12;

// The panels of a grid of `columns` by `rows` over the rectangle (top left origin).
void addGrid(Dodud& comic, const std::shared_ptr<Page>& page, const platform::Rect& area, int columns, int rows)
{
    // The style comes from the comic's own stylesheet, so main has to fill in missing default
    // styles before any page is laid out.
    const auto style = comic.stylesheet()->styleWithName(StyleNameDefault, QStringLiteral("Panel"));
    // The gutters lie between panels, not outside them, so n columns give up n − 1 gutters. An
    // area 500 wide with 2 columns gives (500 − 12) / 2 = 244 for each panel; a single column
    // keeps the full width.
    const double width = (area.size.width - (columns - 1) * kGutter) / columns;
    const double height = (area.size.height - (rows - 1) * kGutter) / rows;
    // Panels join the page row by row, from left to right.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            auto panel = Panel::panelWithStyle(style, platform::Size(width, height));
            // A panel is placed by its centre, hence the added half width and half height. With
            // the area starting at x = 36 and panels 244 wide, the second column's centre is 36 +
            // 256 + 122 = 414 and its right edge is 536, exactly the end of a 500-wide area.
            panel->setCenter(platform::Point(area.origin.x + column * (width + kGutter) + width / 2,
                                             area.origin.y + row * (height + kGutter) + height / 2));
            comic.addElementToElement(panel, page);
        }
}

// The part of the page inside the margins. It follows the comic's page format, so the paper's
// orientation must be settled before this is asked for.
platform::Rect usableRect(const Dodud& comic)
{
    return platform::Rect(comic.marginOffset(), comic.usableSize());
}

// The page of each kind of comic template.
void layOutPage(Dodud& comic, const std::shared_ptr<Page>& page, const QString& kind)
{
    // A kind that matches no branch, such as "blank", leaves the page empty. The strip takes the
    // middle half of the height: in an area 400 high its tier starts 100 down and is 200 high,
    // with 100 left below.
    const platform::Rect area = usableRect(comic);
    if (kind == QLatin1String("grid-4"))
        addGrid(comic, page, area, 2, 2);
    else if (kind == QLatin1String("grid-6"))
        addGrid(comic, page, area, 2, 3);
    else if (kind == QLatin1String("strip"))
        addGrid(comic, page, platform::Rect(area.origin.x, area.origin.y + area.size.height * 0.25, area.size.width,
                                            area.size.height * 0.5), 3, 1);
    else if (kind == QLatin1String("cover")) {
        // The band takes 22 per cent of the height. In an area 500 high it is 110, the title is 77
        // high and aimed at a point 55 down, and the panel starts at 122 and is 378 high, so it
        // ends at the bottom of the area.
        const double band = area.size.height * 0.22;
        auto title = Lettering::letteringWithStyleAndText(
            comic.stylesheet()->styleWithName(StyleNameDefault, QStringLiteral("Lettering")), QStringLiteral("TITLE"));
        title->resizeToSize(platform::Size(area.size.width * 0.7, band * 0.7));
        title->moveToPoint(platform::Point(area.midX(), area.origin.y + band / 2));
        comic.addElementToElement(title, page);
        addGrid(comic, page, platform::Rect(area.origin.x, area.origin.y + band + kGutter, area.size.width,
                                            area.size.height - band - kGutter), 1, 1);
    }
}

// One text serves both as the document's script data and as the answer of the script window, so
// the two cannot differ. In RTF \fs counts half points, so 24 means 12-point type.
const char kScreenplayRTF[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Courier;}}\\f0\\fs24 "
    "PAGE ONE\\par\\par PANEL 1\\par Establishing shot.\\par\\par CAPTION: Somewhere, long ago.\\par\\par "
    "PANEL 2\\par\\par CHARACTER: First line.\\par}";

// A script's picture: a page of typed lines, as the script editor's thumbnail shows one.
QByteArray screenplayThumbnail()
{
    // Drawn by hand with QPainter, so the text is repeated here as plain lines and has to be
    // changed together with the RTF above.
    QImage page(340, 440, QImage::Format_RGB32);
    page.fill(QColor(252, 251, 246));
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(QColor(40, 40, 40));
    const char* lines[] = {"PAGE ONE", "", "PANEL 1", "Establishing shot.", "", "CAPTION:", "  Somewhere, long ago.", "",
                           "PANEL 2", "", "CHARACTER:", "  First line."};
    // y is the baseline of a line, not its top. The twelve lines run from 48 to 48 + 11 × 22 =
    // 290, well inside the height of 440.
    int y = 48;
    for (const char* line : lines) {
        p.drawText(34, y, QString::fromLatin1(line));
        y += 22;
    }
    p.setPen(QColor(200, 200, 190));
    // A one-pixel outline reaches one pixel beyond the rectangle's size to the right and below, so
    // the rectangle is made smaller by one to keep those two edges in the picture.
    p.drawRect(page.rect().adjusted(0, 0, -1, -1));
    // The painter must let go of the image before the image is encoded.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return png;
}

// What the writer asks the window of a script alone: its text and its picture.
class ScriptOnlyWindow : public ToonfoldDocuments::DodudWindowController {
public:
    // The bytes are taken up to the terminating zero, the same as those main passes to
    // setScriptData.
    QByteArray scriptRTFData() const override { return QByteArray(kScreenplayRTF); }
    QByteArray scriptThumbnailPNG() const override { return screenplayThumbnail(); }
};

}  // namespace

// Prepares private settings and storage, builds a styled comic, gives the document either that
// comic or the script, and saves it as a template. Returns 2 for a wrong number of arguments, 1
// when storage or saving fails, and 0 after printing the path written.
int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: tf_make_blank_template <template path> [blank|grid-4|grid-6|cover|strip|script]\n");
        return 2;
    }
    // Qt chooses its platform plugin while the application object is constructed, so this must
    // come first. It lets the tool draw text and images without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString target = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1]));
    const QString kind = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("blank");

    // Nothing of the user's is read or written: settings and working storage are private.
    QTemporaryDir home;
    ToonfoldDocumentsInitialize();
    // The folder is deleted when home goes out of scope at the end of main. The document and its
    // controller are declared later, so they are destroyed before it.
    auto defaults = std::make_shared<platform::UserDefaults>(home.filePath(QStringLiteral("defaults.plist")));
    ToonfoldDocuments::DocumentSettings::setUserDefaults(defaults);
    ToonfoldDocuments::ApplicationStorage::setShared(
        std::make_shared<ToonfoldDocuments::ApplicationStorage>(home.filePath(QStringLiteral("cache")), QStringLiteral("com.zorvane.toonfold")));

    // A copy, because the strip turns its paper to landscape and the named format must stay as it
    // is.
    auto a4 = platform::copyOf(*PageFormat::pageFormatWithName(QStringLiteral("A4")));
    if (kind == QLatin1String("strip"))
        a4->setPortrait(false);
    std::shared_ptr<Dodud> comic = Dodud::newDodudWithPageFormat(*a4);
    const std::shared_ptr<Stylesheet>& stylesheet = comic->stylesheet();
    // Fills in the default style of every type the new comic lacks; the panels and the title look
    // theirs up here by name.
    for (const QString& type : Stylesheet::styleTypes())
        if (!stylesheet->styleWithName(StyleNameDefault, type))
            stylesheet->addStyle(Stylesheet::defaultStyleForType(type), type);
    for (const NamedStyle& named : namedStyles()) {
        const QString type = QString::fromLatin1(named.type);
        // Each named style starts as its own copy, so the change cannot leak into the default
        // style or into the next entry of the same type.
        auto style = std::static_pointer_cast<StyleDef>(Stylesheet::defaultStyleForType(type)->copy());
        style->setName(QString::fromLatin1(named.name));
        named.change(*style);
        stylesheet->addStyle(style, type);
    }

    auto controller = std::make_shared<platform::DocumentController>();
    DodudDocument::configureDocumentController(*controller);
    auto document = std::make_shared<DodudDocument>();
    document->setDocumentController(controller);
    platform::Error error;
    // Asked for before any content is set, so that a storage failure ends the run early with its
    // reason.
    if (document->workingStorage(&error).isNull()) {
        std::fprintf(stderr, "no working storage: %s\n", qPrintable(error.localizedFailureReason()));
        return 1;
    }
    // For a script the comic built above is not handed to the document; the window object supplies
    // the text and picture instead.
    if (kind == QLatin1String("script")) {
        document->setScriptData(QByteArray(kScreenplayRTF));
        document->setWindowController(std::make_shared<ScriptOnlyWindow>());
    } else {
        document->setDodud(comic);
        auto page = comic->newPage();
        comic->addPage(page);
        layOutPage(*comic, page, kind);
        document->markDirtyPagesFrom(0, 1);
    }
    // The result is kept so that the document is closed on success and on failure alike before the
    // outcome is reported.
    const bool ok = document->_doSaveDodudAsTemplateToPath(target);
    document->close();
    if (!ok) {
        std::fprintf(stderr, "the template could not be written to %s\n", qPrintable(target));
        return 1;
    }
    std::printf("%s\n", qPrintable(target));
    return 0;
}
