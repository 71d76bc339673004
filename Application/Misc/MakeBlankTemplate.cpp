// Writes the default template, "Blank (with Styles)": one empty A4 page and the
// default stylesheet with two named styles of every style type beside the default one,
// saved by the application's own template writer (with its Quick Look image and page
// thumbnails). Run by Resources/Templates/Blank/make-blank-template.sh.
//
//     tf_make_blank_template <template path>

#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Storage/ApplicationStorage.h>
#include <Application/Documents/ToonfoldDocumentsInitialize.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/Graphics/Color.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

using platform::Color;
using platform::Value;

Value solid(double r, double g, double b)
{
    return Value(ZVGradient::gradientWithSingleColor(Color::colorWithCalibratedRed(r, g, b)));
}

// A named style of the type: the default style with a few values changed.
struct NamedStyle {
    const char* type;
    const char* name;
    std::function<void(StyleDef&)> change;
};

const std::vector<NamedStyle>& namedStyles()
{
    static const std::vector<NamedStyle> styles = {
        {"Caption", "Narration", [](StyleDef& s) { s.changeValue(solid(1.0, 0.95, 0.6), StyleFillGradient); }},
        {"Caption", "Title Card", [](StyleDef& s) {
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tf_make_blank_template <template path>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString target = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1]));

    // Nothing of the user's is read or written: settings and working storage are private.
    QTemporaryDir home;
    ToonfoldDocumentsInitialize();
    auto defaults = std::make_shared<platform::UserDefaults>(home.filePath(QStringLiteral("defaults.plist")));
    ToonfoldDocuments::DocumentSettings::setUserDefaults(defaults);
    ToonfoldDocuments::ApplicationStorage::setShared(
        std::make_shared<ToonfoldDocuments::ApplicationStorage>(home.filePath(QStringLiteral("cache")), QStringLiteral("com.zorvane.toonfold")));

    auto a4 = platform::copyOf(*PageFormat::pageFormatWithName(QStringLiteral("A4")));
    std::shared_ptr<Dodud> comic = Dodud::newDodudWithPageFormat(*a4);
    const std::shared_ptr<Stylesheet>& stylesheet = comic->stylesheet();
    for (const QString& type : Stylesheet::styleTypes())
        if (!stylesheet->styleWithName(StyleNameDefault, type))
            stylesheet->addStyle(Stylesheet::defaultStyleForType(type), type);
    for (const NamedStyle& named : namedStyles()) {
        const QString type = QString::fromLatin1(named.type);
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
    if (document->workingStorage(&error).isNull()) {
        std::fprintf(stderr, "no working storage: %s\n", qPrintable(error.localizedFailureReason()));
        return 1;
    }
    document->setDodud(comic);
    comic->addPage(comic->newPage());
    document->markDirtyPagesFrom(0, 1);
    const bool ok = document->_doSaveDodudAsTemplateToPath(target);
    document->close();
    if (!ok) {
        std::fprintf(stderr, "the template could not be written to %s\n", qPrintable(target));
        return 1;
    }
    std::printf("%s\n", qPrintable(target));
    return 0;
}
