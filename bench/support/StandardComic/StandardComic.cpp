#include <bench/support/StandardComic/StandardComic.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/Text/Caption.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Core/Error.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QSaveFile>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace tfbench {
namespace {

struct Photo {
    const char* file;
    const char* imageID;   // fixed, so that every run stores the same identifiers
};

constexpr std::array<Photo, StandardComicPhotoCount> Photos = {{
    {"coffee.png", "5C0FFEE0-0000-4000-8000-000000000001"},
    {"astronaut.png", "5C0FFEE0-0000-4000-8000-000000000002"},
    {"rocket.jpg", "5C0FFEE0-0000-4000-8000-000000000003"},
    {"chelsea.png", "5C0FFEE0-0000-4000-8000-000000000004"},
}};

const char* const Lines[] = {
    "Did you hear that?",
    "Stay close to me. Whatever is down there has been waiting a long time.",
    "Not now!",
    "The map ends here. After this it is only rumours.",
    "Hold the light steady.",
    "I told you we should have turned back at the bridge.",
    "Who goes there?",
    "Quiet. Listen to the walls.",
    "That is not a cat.",
    "We have maybe ten minutes before the tide comes in, so move!",
    "Look up.",
    "Fine. But if it bites, you are carrying me home.",
};
constexpr int LineCount = int(sizeof(Lines) / sizeof(Lines[0]));

const char* const CaptionLines[] = {
    "Meanwhile, far below the harbour...",
    "Later that night.",
    "The old pumping station had been closed for forty years.",
    "Nobody came down here any more. Nobody sensible.",
    "Three hours before dawn.",
    "And then the lights went out.",
};
constexpr int CaptionLineCount = int(sizeof(CaptionLines) / sizeof(CaptionLines[0]));

// Mostly speech, as comics are, with one of every other common kind in the rotation.
constexpr std::array<std::int32_t, 8> BalloonKinds = {kBalloonTypeSpeech, kBalloonTypeThought,  kBalloonTypeSpeech,
                                                      kBalloonTypeExclaim, kBalloonTypeSpeech,  kBalloonTypeWhisper,
                                                      kBalloonTypeRough,  kBalloonTypeRoundedSquare};

constexpr double Gutter = 10;

// $TOONFOLD_PHOTOS_DIR, else the folder the build was configured with.
QString defaultPhotosDirectory()
{
    const QString set = qEnvironmentVariable("TOONFOLD_PHOTOS_DIR");
    return set.isEmpty() ? QStringLiteral(TF_STANDARD_COMIC_PHOTOS_DIR) : set;
}

// The scaled copies, one folder per size, written once per process. The folder's path is
// the same in every run (the comic's picture records name it), and each copy is written
// beside its place and renamed into it, so programs running at once never read half a file.
struct ScaledPhotos {
    QString folder;
    std::array<QString, StandardComicPhotoCount> files;
};

const ScaledPhotos& scaledPhotos(const QString& source, int longerSide)
{
    static std::mutex lock;
    static QMap<QString, std::shared_ptr<ScaledPhotos>> made;
    const std::lock_guard guard(lock);
    const QString key = source + u'|' + QString::number(longerSide);
    if (const auto found = made.find(key); found != made.end())
        return **found;
    auto scaled = std::make_shared<ScaledPhotos>();
    scaled->folder = QDir::temp().filePath(QStringLiteral("toonfold-standard-comic-%1").arg(longerSide));
    // Programs running at once make the folder together: one that another made first is fine.
    if (!QDir().mkpath(scaled->folder) && !QFileInfo(scaled->folder).isDir()) {
        const int cause = errno;
        throw std::runtime_error("the standard comic cannot make its folder of scaled photos "
                                 + scaled->folder.toStdString() + ": " + std::strerror(cause));
    }
    for (int i = 0; i < StandardComicPhotoCount; ++i) {
        const QString path = QDir(source).filePath(QString::fromLatin1(Photos[std::size_t(i)].file));
        QImage image(path);
        if (image.isNull())
            throw std::runtime_error("the standard comic cannot read its photo " + path.toStdString()
                                     + " (set TOONFOLD_PHOTOS_DIR or the photos folder of the options)");
        image = image.scaled(longerSide, longerSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB32);
        // 72 dpi: a pixel is a point, as the photos of a page are measured.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        const QString file =
            QDir(scaled->folder).filePath(QFileInfo(path).completeBaseName() + QStringLiteral("-%1.jpg").arg(longerSide));
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "JPEG", 88) || !out.commit())
            throw std::runtime_error("the standard comic cannot write its scaled photo " + file.toStdString());
        scaled->files[std::size_t(i)] = file;
    }
    made.insert(key, scaled);
    return *scaled;
}

QString photosDirectoryOf(const StandardComicOptions& options)
{
    return options.photosDirectory.isEmpty() ? defaultPhotosDirectory() : options.photosDirectory;
}

Value solidFill(double r, double g, double b)
{
    return Value(ZVGradient::gradientWithSingleColor(Color::colorWithCalibratedRed(r, g, b)));
}

class PageMaker {
public:
    PageMaker(Dodud& comic, const std::array<std::shared_ptr<ImageHandle>, StandardComicPhotoCount>& photos)
        : m_comic(comic), m_photos(photos)
    {
        const auto& styles = *comic.stylesheet();
        m_panelStyle = styles.styleWithName(StyleNameDefault, QStringLiteral("Panel"));
        m_imageStyle = styles.styleWithName(StyleNameDefault, QStringLiteral("Image"));
        m_balloonStyle = styles.styleWithName(StyleNameDefault, QStringLiteral("Balloon"));
        m_captionStyle = styles.styleWithName(StyleNameDefault, QStringLiteral("Caption"));
        m_letteringStyle = styles.styleWithName(StyleNameDefault, QStringLiteral("Lettering"));
        m_shapeStyle = styles.styleWithName(StyleNameDefault, QStringLiteral("Shape"));
        // The comic is lettered in Comic Neue (the default lettering face is not shipped).
        const platform::Font letters = platform::Font::fontWithName(QStringLiteral("ComicNeue-Regular"), 10);
        if (!letters.isNull()) {
            m_balloonStyle->changeValue(letters.toValue(), StyleFontFont);
            m_captionStyle->changeValue(platform::Font::fontWithName(QStringLiteral("ComicNeue-Regular"), 11).toValue(),
                                        StyleFontFont);
        }
        const Point origin = comic.marginOffset();
        const Size usable = comic.usableSize();
        m_cellSize = Size((usable.width - Gutter) / 2, (usable.height - 2 * Gutter) / 3);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column)
                m_cells[std::size_t(row * 2 + column)] =
                    Rect(origin.x + column * (m_cellSize.width + Gutter), origin.y + row * (m_cellSize.height + Gutter),
                         m_cellSize.width, m_cellSize.height);
    }

    void make(int number)
    {
        auto page = m_comic.newPage();
        m_comic.addPage(page);
        std::array<std::shared_ptr<Panel>, 6> panels;
        for (std::size_t i = 0; i < panels.size(); ++i) {
            panels[i] = addPanel(page, m_cells[i]);
            addPhoto(page, panels[i], m_photos[std::size_t(number * 6 + int(i)) % m_photos.size()]);
        }
        for (int j = 0; j < 4; ++j)
            addBalloon(page, m_cells[std::size_t(j)], number, j);
        addCaption(page, number, 0);
        addCaption(page, number, 1);
        addShapes(page, number);
        if (number % 10 == 0)
            addLettering(page, number);
    }

private:
    std::shared_ptr<Panel> addPanel(const std::shared_ptr<Page>& page, const Rect& cell)
    {
        auto panel = Panel::panelWithStyle(m_panelStyle, cell.size);
        panel->setCenter(Point(cell.midX(), cell.midY()));
        m_comic.addElementToElement(panel, page);
        return panel;
    }

    // A photo covering its panel (a little beyond it), clipped by it.
    void addPhoto(const std::shared_ptr<Page>& page, const std::shared_ptr<Panel>& panel,
                  const std::shared_ptr<ImageHandle>& handle)
    {
        const Rect cell = panel->frame();
        const Size natural = handle->image()->size();
        const Rect frame = ZVFitRectInRect(Rect(Point(0, 0), natural), cell.insetBy(-4, -4), true);
        auto photo = std::make_shared<Image>(frame.size, m_imageStyle);
        photo->setImageHandle(handle);
        photo->setCenter(Point(frame.midX(), frame.midY()));
        m_comic.addElementToElement(photo, page);
        photo->setPanel(panel);
    }

    // A balloon of 2 or 3 bubbles near the top of the cell, its tail pointing down at the
    // speaker, with a drop shadow. Its kind, texts, bubble count and place repeat every
    // BalloonPeriod balloons, so each of those is built once (fitting text and outlines is
    // what costs) and the others are copies of it, as a duplicate would be.
    static constexpr int BalloonPeriod = 24;
    void addBalloon(const std::shared_ptr<Page>& page, const Rect& cell, int number, int j)
    {
        const int k = number * 4 + j;
        std::shared_ptr<Balloon>& prototype = m_balloons[std::size_t(k % BalloonPeriod)];
        if (!prototype)
            prototype = makeBalloon(cell, number, j);
        m_comic.addElementToElement(std::static_pointer_cast<Balloon>(prototype->copy()), page);
    }

    std::shared_ptr<Balloon> makeBalloon(const Rect& cell, int number, int j) const
    {
        const int k = number * 4 + j;
        const std::int32_t kind = BalloonKinds[std::size_t(k) % BalloonKinds.size()];
        auto balloon =
            Balloon::balloonWithTypeStyleAndText(kind, m_balloonStyle, QString::fromUtf8(Lines[k % LineCount]));
        const auto primary = balloon->primaryBubble();
        balloon->moveToPoint(Point(cell.minX() + 14 + primary->width() / 2, cell.minY() + 12 + primary->height() / 2));
        const int bubbles = 2 + (number + j) % 2;
        Rect last = primary->frame();
        for (int b = 1; b < bubbles; ++b) {
            auto bubble = std::make_shared<Bubble>(Size(90, 44), kind, balloon);
            balloon->addElement(bubble);
            bubble->setString(platform::AttributedString(QString::fromUtf8(Lines[(k + 5 * b) % LineCount])));
            bubble->updateStringFromStyle();
            bubble->relayoutText();
            bubble->resizeToFitLayout();
            // Below and to the right of the one before, apart from it, inside the cell.
            const Size size = bubble->size();
            const double x = std::min(last.midX() + 0.45 * (last.width() + size.width), cell.maxX() - size.width / 2 - 8);
            const double y = last.maxY() + 10 + size.height / 2;
            bubble->moveToPoint(Point(x, y));
            last = bubble->frame();
        }
        // The speaker stands in the lower part of the cell.
        const auto tail = balloon->tails().front();
        tail->moveEndPoint(Point(cell.minX() + cell.size.width * (0.2 + 0.12 * (k % 3)), cell.maxY() - 40));
        balloon->updateTails();
        balloon->setBoolValue(true, StyleShadowEnabled);
        balloon->setFloatValue(3, StyleShadowXOffset);
        balloon->setFloatValue(-3, StyleShadowYOffset);
        balloon->setFloatValue(2, StyleShadowBlurRadius);
        return balloon;
    }

    // A caption at the top left of each of the two lower cells, the second tinted.
    void addCaption(const std::shared_ptr<Page>& page, int number, int which)
    {
        const QString text = QString::fromUtf8(CaptionLines[(number * 2 + which) % CaptionLineCount]);
        auto caption = Caption::captionWithStyleAndText(m_captionStyle, text);
        const Rect cell = m_cells[std::size_t(4 + which)];
        const Size size = caption->size();
        caption->moveToPoint(Point(cell.minX() + size.width / 2 + 6, cell.minY() + size.height / 2 + 6));
        if (which == 1)
            caption->setValueForKey(solidFill(1.0, 0.95, 0.6), StyleFillGradient);
        m_comic.addElementToElement(caption, page);
    }

    // A star and an oval in the last cell, bound into a group.
    void addShapes(const std::shared_ptr<Page>& page, int number)
    {
        const Rect cell = m_cells[5];
        auto star = std::make_shared<Shape>(Size(70, 70), m_shapeStyle, Shape::kShapeTypeStar);
        star->moveToPoint(Point(cell.maxX() - 60, cell.maxY() - 70));
        star->setValueForKey(solidFill(0.95, 0.8, 0.1), StyleFillGradient);
        star->rotateByDegrees(float(number % 7) * 5);
        auto oval = std::make_shared<Shape>(Size(90, 40), m_shapeStyle, Shape::kShapeTypeOval);
        oval->moveToPoint(Point(cell.maxX() - 95, cell.maxY() - 30));
        oval->setValueForKey(solidFill(0.2, 0.5, 0.9), StyleFillGradient);
        m_comic.addElementToElement(oval, page);
        m_comic.addElementToElement(star, page);
        page->groupElements({oval, star});
    }

    void addLettering(const std::shared_ptr<Page>& page, int number)
    {
        auto lettering = Lettering::letteringWithStyleAndText(m_letteringStyle,
                                                              number % 20 == 0 ? QStringLiteral("KRA-KOOM!")
                                                                               : QStringLiteral("WHAM!"));
        const Rect cell = m_cells[2];
        lettering->resizeToSize(Size(cell.size.width * 0.8, 80));
        lettering->moveToPoint(Point(cell.midX(), cell.maxY() - 60));
        lettering->setBoolValue(true, Style3DEnabled);
        lettering->setFloatValue(12, Style3DXOffset);
        lettering->setFloatValue(-12, Style3DYOffset);
        lettering->setFloatValue(0.3f, Style3DDepth);
        lettering->setValueForKey(Color::colorWithCalibratedRed(0.85, 0.2, 0.1).toValue(), Style3DColor);
        m_comic.addElementToElement(lettering, page);
    }

    Dodud& m_comic;
    const std::array<std::shared_ptr<ImageHandle>, StandardComicPhotoCount>& m_photos;
    std::shared_ptr<StyleDef> m_panelStyle, m_imageStyle, m_balloonStyle, m_captionStyle, m_letteringStyle, m_shapeStyle;
    Size m_cellSize;
    std::array<Rect, 6> m_cells;
    std::array<std::shared_ptr<Balloon>, BalloonPeriod> m_balloons;
};

// The comic as its document holds it: written and read back, so every number is what the
// file says (six significant digits) and what is worked out from them, and every style
// type has its default style. A comic opened from a file saves as it was read.
std::shared_ptr<Dodud> savedAndOpened(const std::shared_ptr<Dodud>& made, const QString& imageFolder)
{
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    archiver.encodeRootObject(Value(made));
    QList<ZVXMLUnarchiver::Warning> warnings;
    platform::Error error;
    auto comic = ZVXMLUnarchiver::unarchiveObjectWithData(archiver.xmlData(), ZVDodudModel::DocumentNamespacePrefix,
                                                          ZVDodudModel::DocumentNamespaceURL, &warnings, &error)
                     .objectAs<Dodud>();
    if (!comic || !warnings.isEmpty())
        throw std::runtime_error("the standard comic does not read back: " + error.localizedDescription().toStdString()
                                 + " (" + std::to_string(warnings.size()) + " warnings)");
    // A new comic has no history; the next save writes the first entry.
    comic->resetRevisionHistory();
    if (!comic->imageManager()->setWorkingImageDir(imageFolder, &error))
        throw std::runtime_error("the standard comic cannot use its photo folder: "
                                 + error.localizedDescription().toStdString());
    comic->reconnectImages();
    return comic;
}

}  // namespace

void useStandardComicEnvironment()
{
    qputenv("FONTCONFIG_FILE", TF_STANDARD_COMIC_FONTCONFIG_FILE);
    if (qgetenv("TF_RESOURCES_DIR").isEmpty())
        qputenv("TF_RESOURCES_DIR", TF_STANDARD_COMIC_RESOURCES_DIR);
}

QString standardComicImageFolder(const StandardComicOptions& options)
{
    return scaledPhotos(photosDirectoryOf(options), options.photoSize).folder;
}

std::shared_ptr<Dodud> makeStandardComic(const StandardComicOptions& options)
{
    const ScaledPhotos& scaled = scaledPhotos(photosDirectoryOf(options), options.photoSize);
    // The shipped A4 format; without the resources the preferred format would stand in,
    // so its size and margins are set as A4's whatever was found.
    auto a4 = platform::copyOf(*PageFormat::pageFormatWithName(QStringLiteral("A4")));
    a4->setSize(Size(595, 842));
    a4->setTopMarginInPoints(18);
    a4->setLeftMarginInPoints(18);
    a4->setRightMarginInPoints(18);
    a4->setBottomMarginInPoints(18);
    auto comic = Dodud::newDodudWithPageFormat(*a4);
    // Every style type has its default style, as in a comic that was saved and opened
    // again (a new comic has no stamp style until then).
    for (const QString& type : Stylesheet::styleTypes())
        if (!comic->stylesheet()->styleWithName(StyleNameDefault, type))
            comic->stylesheet()->addStyle(Stylesheet::defaultStyleForType(type), type);
    const auto store = comic->imageManager();
    platform::Error error;
    // The scaled photos lie in the working folder already: they are taken in as the
    // package's own pictures, without a copy.
    if (!store->setWorkingImageDir(scaled.folder, &error))
        throw std::runtime_error("the standard comic cannot use its photo folder: "
                                 + error.localizedDescription().toStdString());
    std::array<std::shared_ptr<ImageHandle>, StandardComicPhotoCount> photos;
    for (std::size_t i = 0; i < photos.size(); ++i) {
        photos[i] = store->trackImageAtLocation(scaled.files[i], QString::fromLatin1(Photos[i].imageID), &error);
        if (!photos[i])
            throw std::runtime_error("the standard comic cannot take in its photo " + scaled.files[i].toStdString() + ": "
                                     + error.localizedDescription().toStdString());
    }
    PageMaker maker(*comic, photos);
    for (int number = 1; number <= options.pageCount; ++number)
        maker.make(number);
    return options.asSavedAndOpened ? savedAndOpened(comic, scaled.folder) : comic;
}

}  // namespace tfbench
