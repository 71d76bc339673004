/*
 * Converts a comic saved in the old XML form, either a folder or bare data, into the current
 * model. The folder reader picks the main file or its backup, the data is decoded to UTF-8 and
 * parsed, and the stylesheet, settings and pages are built from the tree in that order. A
 * LegacyReadContext travels through all steps and gathers the stylesheet, the warnings and the
 * picture handles that are resolved once the pictures are known. Balloons leave dodudFromXML with
 * their geometry still deferred, so a caller must finish with updateModelFromLegacyDodud, as the
 * folder reader does.
 */
#include <Application/Model/Dodud/Dodud+XMLAdditions.h>

#include <Application/Model/Dodud/LegacyReadContext.h>
#include <Application/Model/Elements/Element+XMLAdditions.h>
#include <Application/Model/Styles/Stylesheet+XMLAdditions.h>
#include <Application/Model/Values/XMLValueAdditions.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Core/GeometryText.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringDecoder>

#include <tinyxml2.h>

#include <cstring>
#include <functional>

namespace ToonfoldModel {

namespace {

using platform::Value;
using tinyxml2::XMLElement;

const char* settingText(const XMLElement* setting)
{
    return textOfNode(setting);
}

// Empty when the text is no integer. The branches that need a number test for it, so such a
// setting is passed over without a warning.
std::optional<std::int64_t> settingInt(const XMLElement* setting)
{
    return parseLegacyInt(settingText(setting));
}

// Applies the settings in the order they stand in the file, so a repeated one takes the last
// usable value. Names not handled here are ignored, and without an attributes node the comic keeps
// its defaults.
void loadAttributesFromXML(Dodud& dodud, const XMLElement* attributes, LegacyReadContext& context)
{
    if (!attributes)
        return;
    ViewSettings& view = *dodud.viewSettings();
    for (const XMLElement* setting = attributes->FirstChildElement("setting"); setting;
         setting = setting->NextSiblingElement("setting")) {
        const char* rawName = setting->Attribute("name");
        if (!rawName)
            continue;
        const QByteArray name(rawName);
        // Dropped before the test for a value, so that an empty one causes no warning.
        if (name == "snapTolerance" || name == "panelpopMode")
            continue;
        const char* text = settingText(setting);
        if (!text) {
            context.warn(QStringLiteral("setting"),
                         QStringLiteral("setting '%1' has no value - ignoring").arg(QString::fromUtf8(name)));
            continue;
        }
        const std::optional<std::int64_t> integer = settingInt(setting);
        if (name == "pageName") {
            // The format is copied, changed and set back instead of being altered in place. Name,
            // size and orientation each start from the format the previous setting left, so their
            // changes add up.
            auto format = platform::copyOf(*dodud.pageFormat());
            format->setName(QString::fromUtf8(text));
            dodud.setPageFormat(format);
        } else if (name == "pageSize") {
            const platform::Size size = platform::NSSizeFromString(QString::fromUtf8(text));
            // A NaN fails the comparisons with zero, and infinity is caught by isfinite. A refused
            // size leaves the current format untouched.
            if (size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height)) {
                auto format = platform::copyOf(*dodud.pageFormat());
                format->setSize(size);
                dodud.setPageFormat(format);
            } else {
                context.warn(QStringLiteral("setting"), QStringLiteral("page size '%1' is no size - ignoring").arg(QString::fromUtf8(text)));
            }
        } else if (name == "portraitMode" && integer) {
            auto format = platform::copyOf(*dodud.pageFormat());
            format->setPortrait(*integer != 0);
            dodud.setPageFormat(format);
        } else if (name == "gridInterval" && integer) {
            // The old interval is the distance between the fine lines, and the view stores the
            // coarse distance and its subdivision. An interval of 10 becomes a major spacing of 40
            // in 4 steps, which are again 10 apart.
            view.setMajorGridSpacing(float(4 * *integer));
            view.setMinorGridSteps(4);
        } else if (name == "showAlignmentGuides" && integer) {
            view.setShowAlignmentGuides(*integer != 0);
        } else if (name == "showGrid" && integer) {
            view.setShowGrid(*integer != 0);
        } else if (name == "snapToGrid" && integer) {
            view.setSnapToGrid(*integer != 0);
        } else if (name == "dontImportImages" && integer) {
            // The flag is reversed: 1 turns importing off, and any other integer turns it on. The
            // flags above count every non-zero value as set.
            dodud.setImportImages(*integer != 1);
        } else if (name == "leftMargin" || name == "rightMargin" || name == "topMargin" || name == "bottomMargin") {
            const auto margin = parseLegacyDouble(text);
            if (!margin || !std::isfinite(*margin)) {
                context.warn(QStringLiteral("setting"), QStringLiteral("margin '%1' is no number - ignoring").arg(QString::fromUtf8(text)));
            } else if (name == "leftMargin") {
                dodud.setLeftMargin(float(*margin));
            } else if (name == "rightMargin") {
                dodud.setRightMargin(float(*margin));
            } else if (name == "topMargin") {
                dodud.setTopMargin(float(*margin));
            } else {
                dodud.setBottomMargin(float(*margin));
            }
        }
    }
}

// The walk runs over a copy of the list, which also holds the elements alive, so a visitor may
// change the comic's own list without disturbing the loop.
void forEachElement(const Element::ElementList& elements, const std::function<void(const std::shared_ptr<Element>&)>& visit)
{
    for (const auto& element : Element::ElementList(elements))
        visit(element);
}

void reconnectLegacyImages(Dodud& dodud, LegacyReadContext& context)
{
    ZV_INFO(QStringLiteral("reconnecting legacy images"));
    const std::shared_ptr<ImageManager> manager = dodud.imageManager();
    for (const auto& [weak, handle] : context.legacyImageHandles()) {
        // The context holds the elements weakly. One that has gone, is no Image or does not belong
        // to this comic is skipped.
        const auto image = std::dynamic_pointer_cast<Image>(weak.lock());
        if (!image || !dodud.containsElement(*image))
            continue;
        ZV_DEBUG(QStringLiteral("found a legacy handle with name: '%1' and path: '%2'").arg(handle.name(), handle.path()));
        std::shared_ptr<ImageHandle> found;
        if (manager && !handle.name().isEmpty())
            found = manager->handleForName(handle.name());
        // The path was recorded when the comic was saved and may not exist on this machine, so it
        // is used only when the name finds nothing and a regular file is there.
        if (!found && manager && !handle.path().isEmpty() && QFileInfo(handle.path()).isFile())
            found = manager->trackImageAtLocation(handle.path(), nullptr);
        if (found) {
            ZV_DEBUG(QStringLiteral("reconnected to image: '%1' handle: %2").arg(handle.name(), found->description()));
            image->setImageHandle(found);
        } else {
            context.warn(QStringLiteral("picture"), QStringLiteral("unable to reconnect legacy image: '%1' at path: '%2'")
                                                        .arg(handle.name(), handle.path()));
            // If the substitute is not available either, the element keeps the handle it has.
            if (manager)
                if (const auto substitute = manager->imageWithName(QStringLiteral("question-mark.png")))
                    image->setImageHandle(substitute);
        }
    }
    // Runs after the loop, so that pictures tracked from their recorded paths are covered as well.
    if (manager)
        manager->markAllImagesAsIgnoringRotation();
}

// The encoding a declaration names ("<?xml version="1.0" encoding="ISO-8859-1"?>").
QByteArray declaredEncoding(const QByteArray& data)
{
    // The declaration must be the very first bytes. After a byte-order mark this finds nothing,
    // which the caller takes as UTF-8.
    if (!data.startsWith("<?xml"))
        return {};
    const qsizetype end = data.indexOf("?>");
    if (end < 0)
        return {};
    static const QRegularExpression pattern(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    // Latin-1 maps every byte to one character, so the header can be searched before its encoding
    // is known. This works for encodings that write ASCII as single bytes; UTF-16 is recognised by
    // its mark before this is called.
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(data.left(end)));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

}  // namespace

// Decodes by the byte-order mark if there is one, else by the declared encoding, else as UTF-8. On
// failure the result is empty and problem, if given, holds the reason; on success problem is not
// touched. The declaration stays in the text as written, which does no harm because tinyxml2 reads
// its input as UTF-8 whatever is declared.
std::optional<QByteArray> legacyXMLAsUTF8(const QByteArray& data, QString* problem)
{
    const auto fail = [problem](const QString& why) -> std::optional<QByteArray> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(data);
    QStringDecoder decoder;
    // A UTF-8 mark takes the other branch, where no declaration is found behind the mark and UTF-8
    // is chosen anyway.
    if (bom && *bom != QStringConverter::Utf8) {
        // Stateless makes a sequence cut off at the end an error instead of something to be
        // continued, so a UTF-16 file with an odd number of bytes is refused.
        decoder = QStringDecoder(*bom, QStringDecoder::Flag::Stateless);
    } else {
        const QByteArray declared = declaredEncoding(data);
        if (declared.isEmpty() || declared.compare("UTF-8", Qt::CaseInsensitive) == 0
            || declared.compare("UTF8", Qt::CaseInsensitive) == 0)
            decoder = QStringDecoder(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
        else
            decoder = QStringDecoder(declared.constData(), QStringDecoder::Flag::Stateless);
        if (!decoder.isValid())
            return fail(QStringLiteral("unknown encoding %1").arg(QString::fromLatin1(declared)));
    }
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return fail(QStringLiteral("bytes that the file's encoding cannot hold"));
    // A mark that is still there after decoding is removed, so that the text starts with its
    // markup.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text.toUtf8();
}

// Returns null, with the reason in the log, when decoding or parsing fails or there is no root
// element. The nodes belong to the local document and end with this call, so nothing built from
// them may keep a pointer to one.
std::shared_ptr<Dodud> dodudWithData(const QByteArray& data, LegacyReadContext& context)
{
    QString problem;
    const std::optional<QByteArray> utf8 = legacyXMLAsUTF8(data, &problem);
    if (!utf8) {
        ZV_ERROR(QStringLiteral("Unable to parse legacy XML file: %1").arg(problem));
        return nullptr;
    }
    // White space is kept as written, for this document only.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // An empty file fails here too, since tinyxml2 reports an empty document as an error.
    if (document.Parse(utf8->constData(), std::size_t(utf8->size())) != tinyxml2::XML_SUCCESS) {
        ZV_ERROR(QStringLiteral("Unable to parse legacy XML file: %1").arg(QString::fromUtf8(document.ErrorStr())));
        return nullptr;
    }
    // Skips the declaration and any comments before the first element. The element's name is not
    // checked.
    const XMLElement* root = document.FirstChildElement();
    if (!root) {
        ZV_ERROR(QStringLiteral("Unable to parse legacy XML file: no root element"));
        return nullptr;
    }
    return dodudFromXML(root, context);
}

// Builds the comic from the parsed tree. The styles come first because the elements refer to them,
// then the settings because pages take their size from the format, then the pages, and at the end
// the checks and the model upgrade.
std::shared_ptr<Dodud> dodudFromXML(const XMLElement* root, LegacyReadContext& context)
{
    std::shared_ptr<Dodud> dodud = Dodud::newDodud();
    if (const std::shared_ptr<Stylesheet> stylesheet = stylesheetFromXML(root->FirstChildElement("stylesheet"), context))
        dodud->replaceStylesheet(stylesheet);
    // Every style type a document read back has (the stamps' too), so that the converted
    // comic saves and reopens unchanged.
    for (const QString& type : Stylesheet::styleTypes())
        if (!dodud->stylesheet()->styleWithName(QStringLiteral("default"), type))
            dodud->stylesheet()->addStyle(Stylesheet::defaultStyleForType(type), type);
    // Passed on only after the stylesheet has been replaced and completed, so that elements are
    // read against the final one.
    context.setStylesheet(dodud->stylesheet());
    loadAttributesFromXML(*dodud, root->FirstChildElement("attributes"), context);
    // Settings may have changed the format: pages take its size.
    dodud->pageFormatChanged();
    if (const XMLElement* pages = root->FirstChildElement("pages")) {
        for (const XMLElement* node = pages->FirstChildElement("element"); node; node = node->NextSiblingElement("element")) {
            const char* type = node->Attribute("type");
            // Anything but a page at this level is reported and left out. The null test must come
            // first, as strcmp cannot take a null pointer.
            if (!type || std::strcmp(type, "page") != 0) {
                context.warn(QStringLiteral("element"), QStringLiteral("%1 where a page belongs - ignoring")
                                                            .arg(type ? QString::fromUtf8(type) : QStringLiteral("element without a type")));
                continue;
            }
            const std::shared_ptr<Page> page = pageFromXMLNode(node, context);
            // The page and its elements are tied to the comic here, before the page is added.
            page->setDodud(dodud);
            for (const auto& element : page->elements())
                element->setDodud(dodud);
            // The comic's format decides the size, whatever size the page was read with.
            page->setSize(dodud->pageRect().size);
            dodud->addPage(page);
        }
    } else {
        context.warn(QStringLiteral("pages"), QStringLiteral("the comic has no pages - giving it an empty page"));
    }
    // Also covers a pages node that holds no usable page, so the comic ends up with at least one.
    if (dodud->pages().empty())
        dodud->addPage(dodud->newPage());
    if (!dodud->masterPage()) {
        std::shared_ptr<Page> master = Dodud::makePage(dodud->pageFormat()->size(), nullptr);
        master->setDodud(dodud);
        dodud->setMasterPage(master);
    }
    // Called again because the file's pages and the master page were not there the first time.
    dodud->pageFormatChanged();
    forEachElement(dodud->elements(), [&](const std::shared_ptr<Element>& element) { performSanityChecks(*element, context); });
    // Version and history are set before _upgradeModel runs, so the upgrade starts from version 0
    // with a single entry, "1.X", dated in UTC.
    dodud->setModelVersion(0);
    dodud->setRevisionHistory(
        {Value(platform::ValueMap{{QStringLiteral("Version"), Value(QStringLiteral("1.X"))},
                                  {QStringLiteral("Date"),
                                   Value(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")))}})});
    dodud->_upgradeModel();
    return dodud;
}

// The last step for a comic that has been read. The tails of each balloon are attached to the
// centre of its first bubble and rebuilt, and then the deferred geometry is released. A balloon
// without bubbles keeps its tails as read but is still released.
void updateModelFromLegacyDodud(Dodud& dodud)
{
    forEachElement(dodud.elements(), [](const std::shared_ptr<Element>& element) {
        if (auto* balloon = dynamic_cast<Balloon*>(element.get())) {
            // A copy, so that the reference to the first bubble stays valid while the balloon is
            // being changed.
            const std::vector<std::shared_ptr<Bubble>> bubbles = balloon->bubbles();
            if (!bubbles.empty()) {
                const std::shared_ptr<Bubble>& first = bubbles.front();
                for (const auto& tail : balloon->tails()) {
                    tail->setStartPoint(first->center());
                    // A first bubble of type 1 gives thought tails, any other type ordinary ones;
                    // all tails of a balloon follow that one bubble.
                    tail->setIsThoughtTail(first->type() == 1);
                    tail->setTailType(balloon->intValueForKey(u"balloon_tailType"));
                    // Done once the new start point and tail type are in place.
                    tail->resetControlPoints();
                }
                balloon->updateGeometryFromSubcomponents();
            }
            // Read balloons deferred their geometry (performSanityChecks): it is worked
            // out here once, from the parts as they now are.
            balloon->resumeGeometryUpdates();
        }
        // Applies to every element visited, not only to balloons.
        element->setVirgin(false);
    });
}

// Returns null in two distinct ways. With no folder or no readable main file, missing is set and
// error is left alone; with unreadable content, error is set and missing stays false. Warnings
// reach the caller only when a comic is returned.
std::shared_ptr<Dodud> dodudFromLegacyFolder(const QString& folder, const QString& displayPath,
                                             QList<platform::ValueMap>* warnings, platform::Error* error, bool* missing)
{
    if (missing)
        *missing = false;
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir()) {
        ZV_ERROR(QStringLiteral("wrapper was not a directory as expected"));
        ZV_ERROR(QStringLiteral("no mainFile found or it's not a regular file - bailing"));
        if (missing)
            *missing = true;
        return nullptr;
    }
    LegacyReadContext context;
    QString mainFile = dir.filePath(LegacyMainFileName);
    if (!QFileInfo(mainFile).isFile()) {
        context.warn(QStringLiteral("file"), QStringLiteral("main DodudData.tfc not found - looking for backup..."));
        // The backup is used only when the main file is absent; a main file that is there but
        // cannot be parsed ends in the damaged-file error.
        mainFile = dir.filePath(LegacyBackupFileName);
    }
    QFile file(mainFile);
    // A file that exists but cannot be opened counts as missing as well.
    if (!QFileInfo(mainFile).isFile() || !file.open(QIODevice::ReadOnly)) {
        ZV_ERROR(QStringLiteral("no mainFile found or it's not a regular file - bailing"));
        if (missing)
            *missing = true;
        return nullptr;
    }
    const std::shared_ptr<Dodud> dodud = dodudWithData(file.readAll(), context);
    if (!dodud) {
        // The log already has the precise reason; the caller gets a general message with the name
        // from displayPath, which may differ from the folder being read.
        if (error)
            *error = ZVFileIOError::fileIOError(ZVFileIODamagedData, displayPath)
                         .withLocalizedDescription(QStringLiteral("Unable to open %1\nbecause the file is damaged")
                                                       .arg(QFileInfo(displayPath).fileName()));
        return nullptr;
    }
    dodud->addDefaultTemplatePage();

    // Pictures: the unpacked "Images" folder is the comic's working folder.
    if (const QString images = dir.filePath(QStringLiteral("Images")); QFileInfo(images).isDir() && dodud->imageManager()) {
        // The folder must be set before its pictures are tracked, and both must precede the
        // reconnection, which looks pictures up by name.
        dodud->imageManager()->setWorkingImageDir(images);
        dodud->imageManager()->trackLegacyPackagedImages();
    }
    // Called even without an Images folder, since recorded paths may still lead to files and the
    // remaining elements need the substitute.
    reconnectLegacyImages(*dodud, context);

    // Thumbnails are stored upside down; a missing one leaves the page without (the save renders it).
    if (const QDir thumbnails(dir.filePath(QStringLiteral("Thumbnails"))); thumbnails.exists()) {
        std::size_t number = 1;
        for (const auto& page : dodud->pages()) {
            // The number goes up for each page, whether or not its file can be read, so a gap does
            // not shift the later ones: without Page_2.tif the third page still gets Page_3.tif.
            const QString path = thumbnails.filePath(QStringLiteral("Page_%1.tif").arg(number++));
            QImageReader reader(path);
            const QImage decoded = QFileInfo(path).isFile() ? reader.read() : QImage();
            if (decoded.isNull()) {
                // An absent file is passed over silently; only one that exists and cannot be
                // decoded is reported.
                if (QFileInfo(path).exists())
                    context.warn(QStringLiteral("thumbnail"), QStringLiteral("unable to read thumbnail %1").arg(path));
                continue;
            }
            // The arguments are horizontal, then vertical, so this swaps top and bottom and leaves
            // left and right alone.
            page->setThumbnail(ZVImage::imageWithCGImage(decoded.mirrored(false, true)));
        }
    }
    updateModelFromLegacyDodud(*dodud);
    // Added to whatever the caller's list already holds.
    if (warnings)
        warnings->append(context.warnings());
    return dodud;
}

}  // namespace ToonfoldModel
