// Writes the round-trip corpus (tests/fixtures/roundtrip, through make-corpus.sh beside
// it): small documents that together hold every element kind, style overrides, a master
// page with page numbers that restart, date and page tokens, texts in Greek, Japanese,
// Hebrew and Arabic, a script alone, an archive, a template, and a first-version comic
// after conversion. Each is made, saved, opened and saved again through the comic
// document with the clock fixed, so the corpus is what a save of an opened document
// writes. Not part of the test run.

#include "RoundTripSupport.h"

#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Model/Dodud/Dodud+XMLAdditions.h>

#include <tests/support/ComicWithEveryElementKind.h>
#include <tests/support/Files.h>
#include <tests/support/TestPaths.h>
#include <tests/support/ToolRun.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/Text/Caption.h>
#include <ZVDodudKit/Model/Text/TextElement.h>
#include <ZVGraphicsKit/Type/ZVAttributedStringAdditions.h>

#include <Platform/Text/AttributedString.h>
#include <Platform/Text/RTFWriter.h>

#include <QDir>
#include <QFile>

namespace {

using namespace ToonfoldDocuments;
using platform::AttributedString;
using platform::Point;
using platform::Size;
using platform::Value;
using platform::ValueMap;

// `text` with a token of `kind` over each "##", tokens numbered from `firstToken`.
AttributedString withTokens(const QString& text, const QStringList& kinds, int firstToken, const ValueMap& properties = {})
{
    AttributedString s{text};
    qsizetype from = 0;
    for (const QString& kind : kinds) {
        const qsizetype at = text.indexOf(QStringLiteral("##"), from);
        ValueMap token = properties;
        token.insert(ZVTokenKindKey, Value(kind));
        token.insert(ZVTokenUUIDKey, Value(QStringLiteral("token-%1").arg(firstToken++)));
        s.addAttribute(ZVTokenAttributeName, Value(token), platform::Range(at, 2));
        from = at + 2;
    }
    return s;
}

template <class T>
std::shared_ptr<T> placed(std::shared_ptr<T> element, Point center)
{
    element->setCenter(center);
    return element;
}

std::shared_ptr<StyleDef> style(Dodud& comic, const char* type)
{
    return comic.stylesheet()->styleWithName(StyleNameDefault, QLatin1String(type));
}

std::shared_ptr<Dodud> a4Comic()
{
    auto comic = Dodud::newDodudWithPageFormat(*PageFormat::pageFormatWithName(QStringLiteral("A4")));
    for (const QString& type : Stylesheet::styleTypes())
        if (!comic->stylesheet()->stylesForType(type))
            comic->stylesheet()->addStyle(Stylesheet::defaultStyleForType(type), type);
    return comic;
}

// Four pages numbered 1, 2, 10, 11: the master page shows the number and the count, the
// third page restarts the numbering at 10; a page that hides the master page; a date
// that follows the opening and one that keeps its day.
std::shared_ptr<Dodud> tokensComic()
{
    auto comic = a4Comic();
    while (comic->pages().size() < 4)
        comic->addPage(comic->newPage());
    auto folio = placed(std::make_shared<Caption>(Size(160, 24), style(*comic, "Caption")), Point(297, 820));
    folio->setString(withTokens(QStringLiteral("Page ## of ##"), {TFTokenPageNumberKindKey, TFTokenPageCountKindKey}, 1));
    comic->addElementToElement(folio, comic->masterPage());
    comic->pages()[2]->setRestartPageNumber(true);
    comic->pages()[2]->setNewPageNumber(10);
    comic->pages()[3]->setUseMasterPage(false);

    auto opened = placed(std::make_shared<Caption>(Size(220, 30), style(*comic, "Caption")), Point(200, 80));
    opened->setString(withTokens(QStringLiteral("Opened on ##"), {TFTokenDateKindKey}, 3,
                                 {{TFTokenDateDateStylePropertyKey, Value(2)}}));
    comic->addElementToElement(opened, comic->pages()[0]);
    auto kept = placed(std::make_shared<TextElement>(Size(260, 30), style(*comic, "Caption")), Point(200, 140));
    kept->setString(withTokens(QStringLiteral("Drawn on ## (page ##)"), {TFTokenDateKindKey, TFTokenPageNumberKindKey}, 4,
                               {{TFTokenDateUpdateOnOpenPropertyKey, Value(false)},
                                {TFTokenDateDateValuePropertyKey, Value(1781000000.0)},
                                {TFTokenDateDateStylePropertyKey, Value(4)},
                                {TFTokenDateTimeStylePropertyKey, Value(1)}}));
    comic->addElementToElement(kept, comic->pages()[2]);
    return comic;
}

// Balloons, captions and lettering in Greek, Japanese, Hebrew and Arabic, one with a
// style override of its own.
std::shared_ptr<Dodud> scriptsComic()
{
    auto comic = a4Comic();
    comic->addPage(comic->newPage());
    const std::shared_ptr<Page> page = comic->pages()[0];
    struct Text {
        const char16_t* text;
        Point at;
    };
    const Text balloons[] = {{u"Καλημέρα! Πού είναι όλοι;", Point(150, 120)},
                             {u"おはよう！みんなはどこ？", Point(420, 120)},
                             {u"שלום! איפה כולם?", Point(150, 320)},
                             {u"مرحبا! أين الجميع؟", Point(420, 320)}};
    for (const Text& t : balloons) {
        auto balloon = Balloon::balloonWithTypeStyleAndText(kBalloonTypeSpeech, style(*comic, "Balloon"),
                                                            QString::fromUtf16(t.text));
        balloon->moveToPoint(t.at);
        comic->addElementToElement(balloon, page);
    }
    auto caption = placed(std::make_shared<Caption>(Size(300, 40), style(*comic, "Caption")), Point(297, 500));
    caption->setString(AttributedString(QStringLiteral("Αθήνα · 東京 · ירושלים · القاهرة")));
    caption->setFloatValue(14.0f, StyleStrokeWidth);
    comic->addElementToElement(caption, page);
    auto lettering = Lettering::letteringWithStyleAndText(style(*comic, "Lettering"), QStringLiteral("ΜΠΑΜ! ドカン!"));
    lettering->moveToPoint(Point(297, 650));
    comic->addElementToElement(lettering, page);
    return comic;
}

QByteArray scriptRTF()
{
    return platform::RTFWriter::RTFFromAttributedString(AttributedString(QStringLiteral(
        "PAGE 1\nPANEL 1\nCAPTION: Αθήνα, 1896.\nNIKOS: Καλημέρα!\nPANEL 2\nYUKI: おはよう！\nDAVID: שלום!\nLAYLA: مرحبا!\n")));
}

class RoundTripCorpus : public roundtrip::DocumentTest {
protected:
    // Saved once, opened and saved again at `name` in the corpus folder.
    void write(const std::shared_ptr<DodudDocument>& document, const QString& name, const QString& type = TFDocumentUTIType)
    {
        const QString corpus = QString::fromLocal8Bit(qgetenv("TF_ROUNDTRIP_CORPUS"));
        ASSERT_FALSE(corpus.isEmpty()) << "TF_ROUNDTRIP_CORPUS names the folder to write";
        platform::Error error;
        const QString first = in(QStringLiteral("first-") + name.section(u'.', 0, 0) + QStringLiteral(".toonfold"));
        ASSERT_TRUE(saveAs(*document, first, TFDocumentUTIType, &error)) << name.toStdString() << ": "
                                                                         << error.localizedFailureReason().toStdString();
        const auto reopened = open(first, &error);
        ASSERT_TRUE(reopened) << error.localizedFailureReason().toStdString();
        const QString destination = QDir(corpus).filePath(name);
        ASSERT_TRUE(saveAs(*reopened, destination, type, &error)) << error.localizedFailureReason().toStdString();
        std::printf("wrote %s\n", qPrintable(destination));
    }

    // Saved as a template, then opened (as a new untitled comic) and saved as a template
    // twice more, the last time at `name` in the corpus folder. A template holds the
    // comic's pages as its template pages, and opens with the first of them as its page:
    // only from the second reopening on does a save keep the same pages.
    void writeTemplate(const std::shared_ptr<DodudDocument>& document, const QString& name)
    {
        const QString corpus = QString::fromLocal8Bit(qgetenv("TF_ROUNDTRIP_CORPUS"));
        ASSERT_FALSE(corpus.isEmpty()) << "TF_ROUNDTRIP_CORPUS names the folder to write";
        QString saved = in(QStringLiteral("first-") + name);
        ASSERT_TRUE(document->_doSaveDodudAsTemplateToPath(saved)) << name.toStdString();
        for (const QString& next : {in(QStringLiteral("second-") + name), QDir(corpus).filePath(name)}) {
            platform::Error error;
            const auto reopened = open(saved, &error);
            ASSERT_TRUE(reopened) << error.localizedFailureReason().toStdString();
            ASSERT_TRUE(reopened->_doSaveDodudAsTemplateToPath(next)) << next.toStdString();
            saved = next;
        }
        std::printf("wrote %s\n", qPrintable(saved));
    }
};

// A template of the tokens comic (master page, page and date tokens).
TEST_F(RoundTripCorpus, DISABLED_WriteTemplate)
{
    writeTemplate(untitled(tokensComic()), QStringLiteral("template.tftemplate"));
}

TEST_F(RoundTripCorpus, DISABLED_Write)
{
    // Every element kind, with a photo of the package's own beside the shipped pictures.
    {
        auto document = untitled(modeltest::comicWithEveryElementKind());
        const std::shared_ptr<Dodud> comic = document->dodud();
        const QString photo = QDir(comic->imageManager()->workingImageDir()).filePath(QStringLiteral("chelsea.jpg"));
        ASSERT_TRUE(QFile::copy(tftest::sourcePath(QStringLiteral("tests/fixtures/model/chelsea.jpg")), photo));
        platform::Error error;
        const auto handle = comic->imageManager()->trackImageAtLocation(photo, QStringLiteral("chelsea-photo"), &error);
        ASSERT_TRUE(handle) << error.localizedFailureReason().toStdString();
        auto picture = placed(std::make_shared<Image>(Size(180, 120), style(*comic, "Image")), Point(420, 420));
        picture->setImageHandle(handle);
        comic->addElementToElement(picture, comic->pages()[0]);
        write(document, QStringLiteral("every-element-kind.toonfold"));
    }
    write(untitled(tokensComic()), QStringLiteral("tokens.toonfold"));
    {
        auto document = untitled(scriptsComic());
        document->setScriptData(scriptRTF());
        write(document, QStringLiteral("scripts.toonfold"));
    }
    // The single-file archive of a short comic of tokens and texts in several scripts.
    {
        auto comic = tokensComic();
        auto document = untitled(comic);
        document->setScriptData(scriptRTF());
        write(document, QStringLiteral("archive.dodud"), TFArchiveUTIType);
    }
    // A script alone: a package that holds only the script editor's text opens without
    // a comic and saves as a package of a script.
    {
        const QString alone = in(QStringLiteral("script-alone.toonfold"));
        ASSERT_TRUE(QDir().mkpath(alone));
        ASSERT_TRUE(tftest::writeFile(alone + QStringLiteral("/script.rtf"), scriptRTF()));
        platform::Error error;
        auto document = open(alone, &error);
        ASSERT_TRUE(document) << error.localizedFailureReason().toStdString();
        ASSERT_FALSE(document->dodud());
        write(document, QStringLiteral("script-only.toonfold"));
    }
    // The first-version comic of the reader's fixtures, converted.
    {
        const QString legacy = in(QStringLiteral("legacy"));
        ASSERT_TRUE(tftest::runTool(QStringLiteral("cp"), {QStringLiteral("-r"), tftest::sourcePath(QStringLiteral("tests/fixtures/legacy/comic")), legacy})
                        .succeeded());
        auto document = untitled(nullptr);
        QList<platform::ValueMap> warnings;
        platform::Error error;
        auto comic = ToonfoldModel::dodudFromLegacyFolder(legacy, legacy, &warnings, &error);
        ASSERT_TRUE(comic) << error.localizedFailureReason().toStdString();
        document->setDodud(comic);
        write(document, QStringLiteral("version-1.toonfold"));
    }
}

}  // namespace
