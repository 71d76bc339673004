// Writes the seed corpus of every fuzz target with the project's own writers:
//   tf_fuzz_corpus <folder>     (scripts/fuzz.sh --seeds writes tests/fuzz/corpus)
// One folder per target, a few small inputs each; the same bytes on every run.

#include "FuzzSupport.h"

#include <Application/Documents/Files/PackageInfo.h>

#include <tests/ZVDodudKit/Model/Script/ScriptSamples.h>
#include <tests/support/ComicWithEveryElementKind.h>

#include <Platform/Core/GeometryText.h>
#include <Platform/Core/IndexPath.h>
#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/Core/StringsFile.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/ImageDestination.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/RTFWriter.h>
#include <Platform/Text/ShadowValue.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextTab.h>
#include <ZVFoundation/Archive/ZVTarchive.h>
#include <ZVFoundation/Resources/NSData+ZVCategory.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLFile.h>
#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Layered/ZVLayeredBitmapImageRep.h>
#include <ZVGraphicsKit/Layered/ZVLayeredBitmapLayer.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Paths/ZVBezierPathString.h>
#include <ZVDodudKit/AppKit/Styles/HVStylePasteboard.h>
#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Script/BalloonMetaDataTag.h>
#include <ZVDodudKit/Model/Script/HVScriptAppKitFragment.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptBalloonTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdio>
#include <functional>
#include <limits>

using namespace platform;

namespace {

// State shared by the seed functions: main sets the root before the first of them runs, and seed()
// adds one to the count for each file it writes. main prints the count at the end.
QString outputRoot;
int written = 0;

// Writes one input to <root>/<target>/<name>, so the target string is also the folder name. A
// second seed with the same target and name replaces the first file but is still counted.
void seed(const char* target, const QString& name, const QByteArray& contents)
{
    // A writer that fails by returning no bytes is caught here and stops the program, so callers
    // pass results straight in without checking them.
    fuzzsupport::require(!contents.isEmpty(), "a seed has content", QString::fromLatin1(target) + u'/' + name);
    const QString folder = outputRoot + u'/' + QString::fromLatin1(target);
    // Makes missing parent folders too and does nothing when the folder exists. The result can be
    // ignored, because writeFile stops the program when the file cannot be opened.
    QDir().mkpath(folder);
    fuzzsupport::writeFile(folder, name, contents);
    ++written;
}

// The application's resources (fuzzsupport::initialize names them).
QString resourcesFolder()
{
    // Valid only after fuzzsupport::initialize, which keeps a value already in the environment and
    // otherwise fills in the built-in one. The fixtures are found from here through
    // "/../tests/fixtures", so the resources folder has to sit beside the tests folder.
    return QString::fromLocal8Bit(qgetenv("TF_RESOURCES_DIR"));
}

// For writers that only produce files, such as the gzip writer and the archive packer: their
// output goes to the scratch folder and comes back through here as bytes for seed().
QByteArray readFile(const QString& path)
{
    QFile file(path);
    fuzzsupport::require(file.open(QIODevice::ReadOnly), "a written file can be read", path);
    return file.readAll();
}

// Uses an archiver without the document namespace. The script and comic seeds need the namespace
// prefix and URL, so they build their own archiver in a local lambda instead.
QByteArray archived(const Value& root)
{
    ZVXMLArchiver archiver;
    archiver.encodeRootObject(root);
    return archiver.xmlData();
}

// One path with both kinds of subpath: a closed one with a curve, then an open one of a single
// line. It serves the XML, gzip and path-text seeds, so a change here changes the bytes of all
// three.
std::shared_ptr<ZVBezierPath> curvedPath()
{
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(Point(1.5, -2));
    path->curveToPoint(Point(10, 20), Point(3, 4), Point(1234.5678, 0.1));
    path->lineToPoint(Point(-7, 8));
    path->closePath();
    path->moveToPoint(Point(100, 100));
    path->lineToPoint(Point(110, 90));
    return path;
}

ParagraphStyle paragraphStyle()
{
    ParagraphStyle style;
    style.alignment = NSJustifiedTextAlignment;
    style.headIndent = 1.5;
    style.lineHeightMultiple = 1.25;
    style.tabStops = {TextTab(NSLeftTabStopType, 10), TextTab(NSCenterTabStopType, 50), TextTab(NSDecimalTabStopType, 99.5)};
    return style;
}

// Three runs with different attributes: the outer two carry only a font, while the middle one adds
// paragraph style, colour, kerning and shadow. The reader therefore meets attributes that begin
// and end inside the text.
AttributedString attributedText()
{
    const Font plain = Font::fontWithName(QStringLiteral("DejaVuSans"), 12);
    const Font bold = Font::fontWithName(QStringLiteral("DejaVuSans-BoldOblique"), 14.5);
    AttributedString text;
    text.appendAttributedString(AttributedString(QStringLiteral("Plain,\t"), {{NSFontAttributeName, plain.toValue()}}));
    text.appendAttributedString(AttributedString(QStringLiteral("BOLD \u00AB\u2603\u00BB\n"), {
        {NSFontAttributeName, bold.toValue()},
        {NSParagraphStyleAttributeName, paragraphStyle().toValue()},
        {NSForegroundColorAttributeName, Color::colorWithCalibratedRed(0.25, 0.5, 0.75, 1).toValue()},
        {NSKernAttributeName, Value(1.5)},
        {NSShadowAttributeName, ShadowValue(Size(1, -1), 2, Color::colorWithCalibratedWhite(0, 0.5).toValue()).toValue()},
    }));
    // U+0001 is not a legal XML 1.0 character, and "]]>" would end a CDATA section, so this run
    // takes the archiver's text handling through both awkward cases.
    text.appendAttributedString(AttributedString(QStringLiteral("control \u0001 and ]]> end"), {{NSFontAttributeName, plain.toValue()}}));
    return text;
}

// Makes a layer, sizes it from its extent and hangs it below the parent. The new layer is returned
// so that a caller can set more on it or use it as the parent of the next one.
std::shared_ptr<ZVLayeredBitmapLayer> layer(ZVLayeredBitmapLayer& parent, const char* identifier, const Rect& extent)
{
    auto l = ZVLayeredBitmapLayer::initWithUUID(QString::fromLatin1(identifier));
    l->setSize(extent.size);
    l->setExtent(extent);
    parent.addSublayer(l);
    return l;
}

void xmlSeeds(const QString& scratch)
{
    // Picks values at the edges of each kind: the lowest signed and the highest unsigned 64-bit
    // integer, a third (which has no finite decimal form), characters XML must escape, an empty
    // string next to a null, and nested containers.
    const Value values(ValueList{
        Value(true), Value(-5), Value(std::numeric_limits<long long>::min()), Value(std::numeric_limits<unsigned long long>::max()),
        Value(2.5f), Value(1.0 / 3), Value(QStringLiteral("a < b & \"c\" \u00fc")), Value(QString()), Value::null(),
        Value(Point(1.5, -2)), Value(Size(3, 4)), Value(Rect(1, 2, 3, 4)), IndexPath::value({1, 2, 3}),
        Value(ValueMap{{QStringLiteral("key"), Value(QStringLiteral("value"))}, {QStringLiteral("nested"), Value(ValueList{Value(1)})}}),
    });
    seed("xml_unarchiver", QStringLiteral("values.xml"), archived(values));

    // The three stops come from different colour constructors (RGB, CMYK with alpha 0.5, white
    // with alpha 0.75), so one gradient makes the reader handle several colour forms.
    const auto gradient = ZVGradient::gradientWithColorsAndLocations(
        {{Color::colorWithCalibratedRed(1, 0, 0, 1), 0}, {Color::colorWithDeviceCyan(0.1, 0.2, 0.3, 0.4, 0.5), 0.25},
         {Color::colorWithCalibratedWhite(0.5, 0.75), 1}});
    // The same gradient twice: written once, referred to the second time.
    seed("xml_unarchiver", QStringLiteral("gradient.xml"), archived(Value(ValueList{Value(gradient), Value(gradient)})));

    seed("xml_unarchiver", QStringLiteral("text.xml"),
         archived(Value(ValueList{attributedText().toValue(), paragraphStyle().toValue(), Value(curvedPath())})));

    const auto cmyk = Color::colorWithDeviceCyan(0.5, 0, 0.25, 0);
    const auto srgb = Color::colorWithColorSpace(ColorProfile::sRGB(), {0.1, 0.2, 0.3, 1});
    // The sRGB colour may not be available; a null then takes its place, so the list keeps three
    // entries either way.
    seed("xml_unarchiver", QStringLiteral("colours.xml"),
         archived(Value(ValueList{Color::redColor().toValue(), cmyk.toValue(), srgb ? srgb->toValue() : Value::null()})));

    // A picture by reference to a file beside the document, and one in memory.
    QImage pixels(3, 2, QImage::Format_ARGB32_Premultiplied);
    // A new QImage of this kind holds uninitialised memory. Without the fill, the picture stored
    // in the seed would hold arbitrary pixels.
    pixels.fill(qRgba(10, 20, 30, 255));
    // This program never makes the file at this path; the image is built from the reference alone,
    // unlike the second one, which is built from the pixels above.
    const auto fileImage = ZVImage::initByReferencingFile(QStringLiteral("/nonexistent/toonfold-seed/picture.png"));
    const auto memoryImage = ZVImage::initWithCGImage(pixels);
    seed("xml_unarchiver", QStringLiteral("images.xml"), archived(Value(ValueList{Value(fileImage), Value(memoryImage)})));

    // A layer tree as a package stores it.
    auto root = ZVLayeredBitmapLayer::initWithUUID(ZVLayeredBitmapLayer::RootIdentifier);
    root->setSize(Size(20, 20));
    layer(*root, fuzzsupport::seedLayerIdentifiers[0], Rect(0, 0, 20, 20));
    // The inner call adds the second layer to the root and returns it, and the outer call adds the
    // third layer below that one. The result is a tree two levels deep under the root, not three
    // siblings.
    layer(*layer(*root, fuzzsupport::seedLayerIdentifiers[1], Rect(10, 0, 10, 20)), fuzzsupport::seedLayerIdentifiers[2], Rect(10, 0, 5, 5));
    seed("xml_unarchiver", QStringLiteral("layers.xml"), archived(Value(root)));

    // The gzip layer: a document deflated, and plain text where gzip is expected.
    const QString gz = scratch + QStringLiteral("/document.xml.gz");
    fuzzsupport::require(ZVXMLFile::write(gz, archived(Value(ValueList{Value(gradient), Value(curvedPath())})), false),
                         "a gzip file can be written");
    seed("xml_file", QStringLiteral("gradient.xml.gz"), readFile(gz));
    seed("xml_file", QStringLiteral("plain.xml"), archived(Value(ValueList{Value(1), Value(QStringLiteral("text"))})));
}

// Builds a layered package in the scratch folder through the real writer, then keeps only its
// Layers.xml as the seed. The rest of the package is not part of the input.
void layeredSeeds(const QString& scratch)
{
    const QString package = scratch + QStringLiteral("/seed.zvlayered");
    const auto rep = ZVLayeredBitmapImageRep::initByReferencingURL(QUrl::fromLocalFile(package));
    fuzzsupport::require(rep != nullptr, "a package can be made");
    auto root = ZVLayeredBitmapLayer::initWithUUID(ZVLayeredBitmapLayer::RootIdentifier);
    root->setSize(Size(8, 8));
    layer(*root, fuzzsupport::seedLayerIdentifiers[0], Rect(0, 0, 8, 8));
    // Kept in a variable because it gets an opacity, a blend mode and a child. Read in one
    // coordinate system, the extents nest on both axes: 0 to 8, then 2 to 6, then 3 to 5.
    auto middle = layer(*root, fuzzsupport::seedLayerIdentifiers[1], Rect(2, 2, 4, 4));
    middle->setOpacity(0.5f);
    middle->setBlendMode(1);
    layer(*middle, fuzzsupport::seedLayerIdentifiers[2], Rect(3, 3, 2, 2));
    // The tree is complete before the package gets it. The root is set first, then its image is
    // updated and the change announced, and only then is the tree written.
    rep->setRootLayer(root);
    rep->updateLayerImageRep(root);
    rep->rootLayerChanged();
    fuzzsupport::require(rep->writeRootLayerWithError(), "a layer tree can be written");
    seed("layered_bitmap", QStringLiteral("Layers.xml"), readFile(package + QStringLiteral("/Layers.xml")));
}

Value propertyListSample()
{
    // The data entry passes its length, 4, because its first byte is zero and a plain C string
    // would end there. The time is a fixed number of seconds, not the current time, so it adds no
    // difference between runs.
    return Value(ValueMap{
        {QStringLiteral("flag"), Value(true)},
        {QStringLiteral("negative"), Value(-5LL)},
        {QStringLiteral("huge"), Value(std::numeric_limits<unsigned long long>::max())},
        {QStringLiteral("third"), Value(1.0 / 3)},
        {QStringLiteral("text"), Value(QStringLiteral("a < b & \"c\"\nGr\u00fc\u00dfe \u2603"))},
        {QStringLiteral("data"), Value(QByteArray("\x00\x01\xfe\xff", 4))},
        {QStringLiteral("when"), Value(QDateTime::fromSecsSinceEpoch(1234567890, QTimeZone::utc()))},
        {QStringLiteral("list"), Value(ValueList{Value(1LL), Value(ValueList{}), Value(ValueMap{{QStringLiteral("k"), Value("v")}})})},
    });
}

// Encodes one sample as XML and as binary, so that both parsers start from the same content. The
// same two encodings are used again for the enciphered seeds.
void propertyListSeeds()
{
    const Value sample = propertyListSample();
    const QByteArray xml = PropertyListSerialization::dataWithPropertyList(sample, PropertyListFormat::XML);
    const QByteArray binary = PropertyListSerialization::dataWithPropertyList(sample, PropertyListFormat::Binary);
    seed("property_list", QStringLiteral("sample.plist"), xml);
    seed("property_list", QStringLiteral("sample.bplist"), binary);
    // Read from the application's resources and encoded again as binary, which gives the target a
    // list that the application really uses beside the made-up sample.
    const Value fonts = PropertyListSerialization::propertyListWithContentsOfFile(resourcesFolder() + QStringLiteral("/BundledFonts.plist"));
    fuzzsupport::require(!fonts.isNil(), "the font groups read");
    seed("property_list", QStringLiteral("fonts.bplist"), PropertyListSerialization::dataWithPropertyList(fonts, PropertyListFormat::Binary));

    seed("enciphered_resource", QStringLiteral("plain.plist"), xml);
    // The first seed of this target goes in as it is; this one and the next two pass through
    // ZVMetaDataUTF8 first. The same XML is thus present in both forms.
    seed("enciphered_resource", QStringLiteral("enciphered.plist"), ZVCategory::ZVMetaDataUTF8(xml));
    seed("enciphered_resource", QStringLiteral("enciphered-binary.plist"), ZVCategory::ZVMetaDataUTF8(binary));
    seed("enciphered_resource", QStringLiteral("enciphered.txt"), ZVCategory::ZVMetaDataUTF8(QByteArray("uniform float amount;\n")));
}

// Lays out a small package on disk with two files, a link and an empty folder, fixes the times of
// the files and folders, and packs it. The times matter because the archiver works from what is on
// disk.
void archiveSeeds(const QString& scratch)
{
    const QString package = scratch + QStringLiteral("/package");
    QDir().mkpath(package + QStringLiteral("/Pictures/empty"));
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1234567890, QTimeZone::utc());
    const auto file = [&](const QString& name, const QByteArray& contents) {
        fuzzsupport::writeFile(package, name, contents);
        QFile f(package + u'/' + name);
        // QFile can set a time only while the file is open. ReadWrite keeps the contents just
        // written, where WriteOnly alone would cut the file to nothing.
        f.open(QIODevice::ReadWrite);
        f.setFileTime(when, QFileDevice::FileModificationTime);
    };
    file(QStringLiteral("Document.xml"), archived(Value(ValueList{Value(1)})));
    file(QStringLiteral("Pictures/Gr\u00fc\u00dfe.png"), QByteArray("not really a picture"));
    // The target is relative to the link's own folder, so it leads from Pictures up to the
    // package's Document.xml. It also keeps the changing name of the scratch folder out of the
    // link.
    QFile::link(QStringLiteral("../Document.xml"), package + QStringLiteral("/Pictures/link.xml"));
    // The folders last: what is written into a folder changes its time.
    for (const char* folder : {"Pictures/empty", "Pictures"}) {
        // QFile cannot open a folder, so the times are set with the system call. The first entry
        // is the access time, the second the modification time.
        const timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
        utimensat(AT_FDCWD, QFile::encodeName(package + u'/' + QLatin1String(folder)).constData(), times, 0);
    }
    // The archive lies beside the package folder, not in it, so the packer does not meet its own
    // output.
    const QString archive = scratch + QStringLiteral("/package.zvtar");
    platform::Error error;
    fuzzsupport::require(ZVTarchive::archivePath(package, archive, nullptr, nullptr, &error), "a package can be packed");
    seed("tarchive", QStringLiteral("package.zvtar"), readFile(archive));
}

// Three types go through the project's ImageDestination, each with its own resolution. BMP is
// written by Qt's image writer instead and gets its resolution from the image.
void pictureSeeds()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(qRgba(200, 100, 50, 255));
    const struct {
        const char* type;
        const char* name;
        double dpi;
    } types[] = {{"public.jpeg", "picture.jpg", 300}, {"public.png", "picture.png", 72}, {"public.tiff", "picture.tiff", 150}};
    for (const auto& t : types) {
        platform::Error error;
        auto destination = ImageDestination::createWithData(QString::fromLatin1(t.type), &error);
        fuzzsupport::require(destination != nullptr, "a picture type can be written", QString::fromLatin1(t.type));
        destination->addImage(image, {std::nullopt, t.dpi, t.dpi});
        fuzzsupport::require(destination->finalize(&error), "a picture can be encoded", QString::fromLatin1(t.type));
        seed("image_header", QString::fromLatin1(t.name), destination->data());
    }
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    QImage dense = image;
    // BMP stores its resolution in pixels per metre. 300 dots per inch divided by 0.0254 metres is
    // 11811.02, hence 11811. The values are set on a copy, so the first image keeps its own.
    dense.setDotsPerMeterX(11811);
    dense.setDotsPerMeterY(11811);
    fuzzsupport::require(QImageWriter(&buffer, "bmp").write(dense), "a BMP file can be written");
    seed("image_header", QStringLiteral("picture.bmp"), bmp);
}

void textSeeds()
{
    auto rect = ZVBezierPath::bezierPathWithRect(Rect(0, 0, 10, 20));
    // A 10 by 10 oval centred on the origin, so its text holds negative coordinates as well as
    // positive ones.
    auto oval = ZVBezierPath::bezierPathWithOvalInRect(Rect(-5, -5, 10, 10));
    seed("path_text", QStringLiteral("curves.txt"), NSStringFromZVBezierPath(*curvedPath()).toUtf8());
    seed("path_text", QStringLiteral("rect.txt"), NSStringFromZVBezierPath(*rect).toUtf8());
    seed("path_text", QStringLiteral("oval.txt"), NSStringFromZVBezierPath(*oval).toUtf8());
    // The relative commands and the separators the reader also takes.
    seed("path_text", QStringLiteral("relative.txt"), QByteArray("m 5,5 l 10 0 c 1 1 2 2 3 0 z\nM1e2,-.5E1L+5. 3e38 l 3e38 0"));

    // Raised before use, so the files are named point-1 to point-3. It is set back to zero further
    // down, which makes the colour files start at 1 as well.
    int n = 0;
    for (const Point& p : {Point(1.5, -2), Point(0.1, 1e-300), Point(-1e300, 123456789.125)})
        seed("point_text", QStringLiteral("point-%1.txt").arg(++n), platform::NSStringFromPoint(p).toUtf8());
    // Infinity and NaN are not ordinary decimal numbers, so this seed shows the point reader
    // whatever text the project's own writer gives for them.
    seed("point_text", QStringLiteral("infinite.txt"),
         platform::NSStringFromPoint(Point(std::numeric_limits<double>::infinity(), std::nan(""))).toUtf8());

    n = 0;
    for (const Color& c : {Color::colorWithCalibratedRed(0.25, 0.5, 0.75, 1), Color::colorWithCalibratedWhite(0.5, 0.25),
                           Color::colorWithDeviceCyan(0.1, 0.2, 0.3, 0.4, 0.5)})
        seed("color_text", QStringLiteral("colour-%1.txt").arg(++n), NSStringFromColor(c).toUtf8());
    // Typed by hand with three numbers only, where the seeds above come from NSStringFromColor.
    seed("color_text", QStringLiteral("short.txt"), QByteArray("1 0 0"));
}

void brushSeeds()
{
    const QDir brushes(resourcesFolder() + QStringLiteral("/Brushes"));
    // Sorted by name, so the order does not depend on the file system. A missing or empty folder
    // gives an empty list, and then no brush seeds are written and nothing stops the program.
    for (const QString& name : brushes.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        seed("vector_brush", name, readFile(brushes.filePath(name)));
}

// The script's "script.xml" (a new one and an edited one), script texts with edits
// after a zero byte, and a fragment of the pasteboard.
void scriptSeeds()
{
    // Unlike archived(), this sets the document namespace prefix and URL, which the archiver needs
    // to be given before it encodes the root.
    auto archive = [](const Value& root) {
        ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
        archiver.encodeRootObject(root);
        return archiver.xmlData();
    };
    seed("script_xml", QStringLiteral("new.xml"), archive(Value(std::make_shared<Script>())));
    auto edited = std::make_shared<ScriptMetaData>();
    auto balloon = std::make_shared<ScriptBalloonTypeMetaData>(ScriptElementTypeBalloon);
    balloon->setTags({Value(std::make_shared<BalloonMetaDataTag>(QStringLiteral("SHOUT"), 2))});
    edited->setMetaDataForElementType(balloon, ScriptElementTypeBalloon);
    // The title holds an angle bracket, an ampersand and quotes, so the written XML has to escape
    // them.
    edited->setTitle(QStringLiteral("Night <Shift> & \"more\""));
    edited->setMatchCase(true);
    edited->setTabStops({TextTab(NSLeftTabStopType, 90.5).toValue()});
    auto script = std::make_shared<Script>();
    script->setMetaData(edited);
    seed("script_xml", QStringLiteral("edited.xml"), archive(Value(script)));

    const QStringList lines = {"PAGE 1", "PAGE 2: The city at night.", "PANEL 1. A street.", "Page. Wide shot", "JOHN: Hello.",
                               "JOHN WHISPER: psst", "JOHN SMITH (CONT): more", "CAP: Meanwhile\nSFX: BOOM", "JOHN\nHi there.",
                               "PANEL 2: Street.\nJOHN\nHello", "PANEL 2: Street.\n\nPAGE 3", "2.5: text", "Dr. Smith: hi",
                               "JOHN:\nHello", "MARY: (whispers) come", "Bob) hi"};
    // A blank line separates the entries. Entries with a single line break inside span several
    // lines, and one holds a blank line of its own, so it reads as two blocks.
    seed("stanza_parser", QStringLiteral("table.txt"), lines.join(QStringLiteral("\n\n")).toUtf8());
    for (std::uint32_t n = 1; n <= 4; ++n) {
        QByteArray input = scriptsamples::sampleScript(int(n) * 8, n).toUtf8();
        // Appends one zero byte, which marks the end of the script text. The eight edits after it
        // add 32 bytes.
        input += '\0';
        // Edits of four bytes: position (two bytes), characters removed, snippet inserted.
        for (int e = 0; e < 8; ++e) {
            // For n = 1 and e = 0 the factor is 1 and the value 0x00100103: position 0x0010 (16),
            // one character removed, snippet 3. For n = 4 and e = 7 the factor is 11 and the value
            // 0x00B00B21: position 176, 11 removed, snippet 33.
            const std::uint32_t edit = (0x00100103u * std::uint32_t(e + int(n))) & 0x7fffffffu;
            // Counts down from 3 so that the highest byte goes first; 0x00100103 becomes the bytes
            // 00 10 01 03.
            for (int b = 3; b >= 0; --b)
                input += char((edit >> (8 * b)) & 0xff);
        }
        seed("stanza_parser", QStringLiteral("sample-%1.txt").arg(n), input);
    }

    AttributedString text(QStringLiteral("Hello there."), {{NSFontAttributeName, Font::fontWithName(QStringLiteral("DejaVuSans"), 12).toValue()}});
    // Start 6 and length 5 cover the word "there", without the full stop. The underline therefore
    // splits the text into three runs.
    text.addAttribute(NSUnderlineStyleAttributeName, Value(qint64(NSUnderlineStyleSingle)), Range(6, 5));
    auto fragment = HVScriptFragment::scriptFragmentWithText<HVScriptAppKitFragment>(text, HVScriptFragmentTypeBalloon, 4);
    fragment->addContinuation(AttributedString(QStringLiteral("More.")));
    seed("script_fragment", QStringLiteral("balloon.xml"), fragment->pasteboardPropertyListForType(HVScriptFragmentUTI));
}

// A copied balloon style and a copied caption style of the style pasteboard.
void styleSeeds()
{
    for (const QString& type : {QStringLiteral("Balloon"), QStringLiteral("Caption")}) {
        // The copy comes before the renaming; otherwise setName would act on the very style the
        // stylesheet handed out. The cast is unchecked and relies on the copy of a style being a
        // StyleDef.
        auto style = std::static_pointer_cast<StyleDef>(Stylesheet::defaultStyleForType(type)->copy());
        style->setName(QStringLiteral("Copied ") + type);
        seed("style_pasteboard", type.toLower() + QStringLiteral(".plist"),
             HVStylePasteboard::dataWithStyle(*style, type, QStringLiteral("0F8E2C1A-6B52-4C8D-9E0B-3D2A7C5E1F40")));
    }
}

// Takes three snapshots of one comic as it grows: fresh, with pages and elements, and as a
// template. Each seed holds everything done before it, so moving a step changes the seeds after
// it.
void comicSeeds()
{
    auto archive = [](const std::shared_ptr<Dodud>& comic) {
        ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
        archiver.encodeRootObject(Value(comic));
        return archiver.xmlData();
    };
    auto comic = Dodud::newDodud();
    seed("comic_xml", QStringLiteral("new.xml"), archive(comic));
    comic->setMasterPage(comic->newPage());
    // Adds two pages, because the code below indexes pages 0 and 1. newPage only makes a page; it
    // joins the comic through addPage or, for the master page, through setMasterPage.
    for (int i = 0; i < 2; ++i)
        comic->addPage(comic->newPage());
    const auto page = comic->pages()[0];
    auto panel = std::make_shared<Panel>(Size(200, 100), comic->stylesheet()->styleWithName(StyleNameDefault, "Panel"));
    panel->setCenter(Point(150, 100));
    comic->addElementToElement(panel, page);
    auto inside = std::make_shared<Element>(Size(20, 20), nullptr);
    inside->setShouldClip(true);
    // The element is added to the page, not to the panel; this call is what ties it to the panel.
    inside->setPanel(panel);
    inside->setValueForKey(Value(0.5f), QStringLiteral("fill_opacity"));
    comic->addElementToElement(inside, page);
    auto group = std::make_shared<GroupElement>(Size(), nullptr);
    // The group goes onto the second page while still empty and gets its child afterwards,
    // directly through addElement and not through the comic.
    comic->addElementToElement(group, comic->pages()[1]);
    group->addElement(std::make_shared<Element>(Size(30, 30), nullptr));
    comic->pages()[1]->setRestartPageNumber(true);
    comic->pages()[1]->setNewPageNumber(7);
    comic->addDefaultTemplatePage();
    comic->setLeftMargin(36);
    seed("comic_xml", QStringLiteral("pages.xml"), archive(comic));
    // Changes the state of the comic itself, so it comes after the ordinary snapshot has been
    // written.
    comic->setSavingAsTemplate(true);
    seed("comic_xml", QStringLiteral("template.xml"), archive(comic));
}

// A package's index as a save writes it, plain and compressed: a comic with every kind
// of element, and the same saved as a template; then the hand-made documents of older
// model versions, which take the upgrade's steps. The date of the save is fixed.
void comicPackageSeeds(const QString& scratch)
{
    auto archive = [](const std::shared_ptr<Dodud>& comic) {
        ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
        archiver.encodeRootObject(Value(comic));
        // Matches a time whose spaces are written as %20, and replaces every match in the text,
        // not just the first. The static keyword has the pattern compiled once for all calls.
        static const QRegularExpression date(QStringLiteral("\\d{4}-\\d\\d-\\d\\d%20\\d\\d:\\d\\d:\\d\\d%20\\+0000"));
        return QString::fromUtf8(archiver.xmlData()).replace(date, QStringLiteral("2026-01-01%2000:00:00%20+0000")).toUtf8();
    };
    const std::shared_ptr<Dodud> comic = modeltest::comicWithEveryElementKind();
    const QByteArray index = archive(comic);
    seed("comic_package", QStringLiteral("every-kind.xml"), index);
    const QString compressed = QDir(scratch).filePath(QStringLiteral("index.xml.gz"));
    if (ZVXMLFile::write(compressed, index, false))
        seed("comic_package", QStringLiteral("every-kind.xml.gz"), readFile(compressed));
    // The index bytes were taken earlier, so the plain and compressed seeds are not affected by
    // the switch to a template.
    comic->setSavingAsTemplate(true);
    seed("comic_package", QStringLiteral("every-kind-template.xml"), archive(comic));
    const QDir fixtures(resourcesFolder() + QStringLiteral("/../tests/fixtures/upgrade"));
    for (const QString& name : fixtures.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        seed("comic_package", name, readFile(fixtures.filePath(name)));
    // The hand-made packages of damaged and odd comics: unused pictures of every kind of
    // entry (the target gives the package those entries), groups that hold themselves.
    const QDir odd(resourcesFolder() + QStringLiteral("/../tests/fixtures/robustness"));
    // Packages are folders here, and one without an index is passed over. The seed takes the name
    // up to the first dot, so "a.b.toonfold" would become "a.xml.gz"; packages that share that
    // first part would replace each other. The index path here hides the index bytes above.
    for (const QString& package : odd.entryList({QStringLiteral("*.toonfold")}, QDir::Dirs, QDir::Name))
        if (const QString index = odd.filePath(package + QStringLiteral("/index.xml.gz")); QFileInfo::exists(index))
            seed("comic_package", package.section(u'.', 0, 0) + QStringLiteral(".xml.gz"), readFile(index));
}

// Our own RTF of a short script (fonts, sizes, bold, italic, underline, colour, tab
// stops, alignment, characters beyond ASCII) and the hand-made files of other programs.
void rtfSeeds()
{
    const Font regular = Font::fontWithName(QStringLiteral("DejaVuSans"), 12);
    const Font bold = Font::fontWithName(QStringLiteral("DejaVuSans-Bold"), 18);
    ParagraphStyle style;
    style.alignment = NSCenterTextAlignment;
    style.tabStops = {TextTab(NSLeftTabStopType, 36), TextTab(NSRightTabStopType, 144), TextTab(NSDecimalTabStopType, 200)};
    // Braces and the backslash are RTF syntax and must be escaped. The last character before the
    // line break lies beyond U+FFFF and takes two UTF-16 units, and the text also holds a line
    // separator (U+2028).
    AttributedString script(QStringLiteral("PAGE 1\nJOHN:\tIt\u2019s {late} \\ \u6F2B\u753B\u2028K\u03B1\u03BB\u03B7 \U0001F600\n"),
                            {{NSFontAttributeName, regular.toValue()}, {NSParagraphStyleAttributeName, style.toValue()}});
    // The ranges count from the start of the text: 7 and 5 cover "JOHN:", 13 and 4 cover the word
    // after the tab, and 18 and 6 cover "{late}" with its braces. A change to the text before them
    // must move them too.
    script.addAttribute(NSFontAttributeName, bold.toValue(), Range(7, 5));
    script.addAttribute(NSUnderlineStyleAttributeName, Value(qint64(NSUnderlineStyleSingle)), Range(13, 4));
    script.addAttribute(NSForegroundColorAttributeName, Color::colorWithCalibratedRed(1, 0, 0).toValue(), Range(18, 6));
    seed("rtf", QStringLiteral("script.rtf"), RTFWriter::RTFFromAttributedString(script));
    seed("rtf", QStringLiteral("plain.rtf"), RTFWriter::RTFFromAttributedString(AttributedString(QStringLiteral("CAP: Meanwhile."))));
    const QDir fixtures(resourcesFolder() + QStringLiteral("/../tests/fixtures/rtf"));
    for (const QString& name : fixtures.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name))
        seed("rtf", name, readFile(fixtures.filePath(name)));
}

// Translation tables: our writer's, and the hand-written forms (comments, bare words,
// escapes, UTF-16 with its mark).
void stringsFileSeeds()
{
    // The keys and values hold quotes, a line break, a tab and a character beyond U+FFFF, so the
    // writer has to escape or encode each of them.
    const StringsFile::Table table{{QStringLiteral("Page 1"), QStringLiteral("Seite 1")},
                                   {QStringLiteral("He said \"no\"\n"), QStringLiteral("Er sagte \u201enein\u201c\t\U0001F600")}};
    seed("strings_file", QStringLiteral("written.strings"), StringsFile::dataWithTable(table));
    // The key "OK" has no value, and the last entry mixes a \U escape with an escaped quote and
    // backslash. The text itself is pure ASCII, since the accented letter is only spelled as an
    // escape.
    const QString handWritten = QStringLiteral("/* Title */\n\"TITLE\" = \"Titre\";\n// bare\nkey_1 = value.2;\n\"OK\";\n\"esc\" = \"\\U00e9\\\"\\\\\";\n");
    seed("strings_file", QStringLiteral("hand.strings"), handWritten.toUtf8());
    QByteArray utf16("\xFF\xFE", 2);
    // FF FE marks little-endian order, so the low byte goes first: the opening slash becomes 2F
    // 00. This seed and the one before it hold the same text in two encodings.
    for (const QChar c : handWritten) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    seed("strings_file", QStringLiteral("utf16.strings"), utf16);
}

// Information lists as a save writes them: a comic with panels on its first page, dirty
// pages and the sibling product's keys.
void packageInfoSeeds()
{
    const auto comic = modeltest::comicWithEveryElementKind();
    const auto plain = ToonfoldDocuments::PackageInfo::infoForDodud(*comic, {}, false);
    // The page list is given out of order on purpose of coverage alone: 0, 2, 1 differs from its
    // sorted form, and the empty list above gives the opposite case.
    const auto full = ToonfoldDocuments::PackageInfo::infoForDodud(*comic, {0, 2, 1}, true);
    seed("package_info", QStringLiteral("plain.plist"), PropertyListSerialization::dataWithOrderedDictionary(plain, PropertyListFormat::XML));
    seed("package_info", QStringLiteral("full.plist"), PropertyListSerialization::dataWithOrderedDictionary(full, PropertyListFormat::XML));
    seed("package_info", QStringLiteral("full.bplist"), PropertyListSerialization::dataWithOrderedDictionary(full, PropertyListFormat::Binary));
}

}  // namespace

// The main files of the hand-written first-version comics.
void legacyComicSeeds()
{
    const QDir fixtures(resourcesFolder() + QStringLiteral("/../tests/fixtures/legacy"));
    for (const QString& folder : fixtures.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(fixtures.filePath(folder));
        // The seed is named after the fixture's folder, not after the file. Should several files
        // in one folder match, the last by name remains.
        for (const QString& name : dir.entryList({QStringLiteral("DodudData*.tfc")}, QDir::Files | QDir::Hidden, QDir::Name))
            seed("legacy_comic", folder + QStringLiteral(".tfc"), readFile(dir.filePath(name)));
    }
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // Read before the application object exists, because QGuiApplication may take arguments it
    // knows out of argv. A relative path counts from the current folder.
    outputRoot = QString::fromLocal8Bit(argv[1]);
    // Has to come before the seed functions: it names the resources folder they read and makes the
    // application object, and the model is set up after it, as in the style target.
    fuzzsupport::initialize(&argc, &argv);
    ZVDodudModelInitialize();
    // One folder shared by the functions that need files, so their names in it must differ. It is
    // removed when main returns, but not when a failed check aborts, since destructors do not run
    // then.
    QTemporaryDir scratch;
    xmlSeeds(scratch.path());
    layeredSeeds(scratch.path());
    propertyListSeeds();
    archiveSeeds(scratch.path());
    pictureSeeds();
    textSeeds();
    brushSeeds();
    scriptSeeds();
    styleSeeds();
    comicSeeds();
    comicPackageSeeds(scratch.path());
    rtfSeeds();
    legacyComicSeeds();
    stringsFileSeeds();
    packageInfoSeeds();
    std::printf("%d seeds written to %s\n", written, argv[1]);
    return 0;
}
