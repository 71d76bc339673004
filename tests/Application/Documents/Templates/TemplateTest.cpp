// A comic saved as a template: the edited-styles question, the write that never loses
// the template it replaces, the translation table beside it, the template reopened as a
// new untitled comic, and a new document made from the default template.

#include <tests/Application/Documents/DocumentFilesFixture.h>

#include <Application/Documents/Files/Dodud+TFAdditions.h>
#include <Application/Documents/Files/SaveProgress.h>
#include <Application/Documents/Window/DodudWindowController.h>

#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>
#include <tests/support/TestPaths.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

#include <Platform/Core/StringsFile.h>

#include <QDirIterator>
#include <QFileInfo>

namespace {

using namespace ToonfoldDocuments;

// A window whose save bar fails the write at its first step.
class FailingWindow : public DodudWindowController {
public:
    SaveProgress saveProgress() override
    {
        SaveProgress progress;
        progress.setValue = [](double) { throw std::runtime_error("the disk went away"); };
        return progress;
    }
};

QMap<QString, QByteArray> contentsBelow(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), tftest::readFile(path));
    }
    return files;
}

QStringList letteringTexts(const Dodud& dodud)
{
    QStringList texts;
    std::function<void(const Element&)> visit = [&](const Element& element) {
        if (const auto* lettering = dynamic_cast<const Lettering*>(&element))
            texts << lettering->string();
        for (const auto& sub : element.elements())
            visit(*sub);
    };
    for (const auto& element : dodud.elements())
        visit(*element);
    for (const auto& page : dodud.templatePages())
        visit(*page);
    texts.removeDuplicates();
    texts.sort();
    return texts;
}

class TemplateTest : public documenttest::DocumentFilesTest {};

// Edited styles ask first: "Cancel" writes nothing and never shows the panel; "Save
// Anyway" goes on to the panel in the user's template folder, and the template is
// written there while the document keeps its own file, type and edited state.
TEST_F(TemplateTest, EditedStylesAskFirstAndCancelWritesNothing)
{
    auto document = documentWith(2);
    ASSERT_TRUE(document->dodud()->hasStyleOverrides());
    const QString folder = ApplicationStorage::shared()->userTemplatesFolder();
    QStringList panels;
    const auto chooser = [&](const QString& where, const QString& name) {
        panels << where + u'|' + name;
        return QDir(where).filePath(QStringLiteral("Mine.tftemplate"));
    };

    answers = {0};
    EXPECT_FALSE(document->saveAsTemplate(chooser));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Edited Styles in Dodud"));
    EXPECT_EQ(asked[0].buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Save Anyway")}));
    EXPECT_EQ(asked[0].defaultButton, 0);
    EXPECT_TRUE(panels.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));

    answers = {1};
    const QUrl url = document->fileURL();
    const QString type = document->fileType();
    document->updateChangeCount(platform::Document::ChangeType::Done);
    ASSERT_TRUE(document->saveAsTemplate(chooser));
    EXPECT_EQ(panels, QStringList{folder + QStringLiteral("|Untitled")});
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("Mine.tftemplate/index.xml.gz"))).isFile());
    EXPECT_EQ(document->fileURL(), url);
    EXPECT_EQ(document->fileType(), type);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(presenter->errors.empty());

    // A comic without edited styles is not asked about; Cancel in the panel writes nothing.
    auto plain = std::static_pointer_cast<DodudDocument>(controller->makeUntitledDocumentOfType(TFArchiveUTIType, nullptr));
    opened.push_back(plain);
    ASSERT_FALSE(plain->dodud()->hasStyleOverrides());
    asked.clear();
    EXPECT_FALSE(plain->saveAsTemplate([](const QString&, const QString&) { return QString(); }));
    EXPECT_TRUE(asked.empty());
}

// The 6-page sample as a template; saving over it with a write that fails keeps it
// intact and leaves nothing beside it; a good save replaces it.
TEST_F(TemplateTest, SavingOverATemplateNeverLosesTheOldOne)
{
    auto document = documentWith(6);
    const QString target = tftest::testOutputPath(QStringLiteral("files/sample-template.tftemplate"));
    QDir(target).removeRecursively();
    ASSERT_TRUE(document->_doSaveDodudAsTemplateToPath(target));
    const QMap<QString, QByteArray> before = contentsBelow(target);
    for (const char* name : {"Info.plist", "index.xml.gz", "QuickLook/Thumbnail.png", "Thumbnails/Page-006.jpg"})
        EXPECT_TRUE(before.contains(QLatin1StringView(name))) << name;

    tftest::LogCapture log;
    document->setWindowController(std::make_shared<FailingWindow>());
    document->markDirtyPagesFrom(0, 6);
    EXPECT_FALSE(document->_doSaveDodudAsTemplateToPath(target));
    document->setWindowController(nullptr);
    EXPECT_EQ(presenter->errors.size(), 1u);
    EXPECT_EQ(contentsBelow(target), before);
    EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList({QStringLiteral("*sample-template*")}, QDir::AllEntries | QDir::Hidden),
              QStringList{QStringLiteral("sample-template.tftemplate")});

    // The template opens as a new untitled comic of the preferred type, the comic's
    // pages being its template pages.
    auto fresh = open(target);
    ASSERT_TRUE(fresh && fresh->dodud());
    EXPECT_EQ(fresh->dodud()->templatePages().size(), 6u);
    EXPECT_TRUE(fresh->fileURL().isEmpty());
    EXPECT_EQ(fresh->fileType(), DodudDocument::preferredSaveType());
}

// With "EmitLocalizableTemplates" the comic's texts go, as UTF-16, into the language
// folder beside the template: French for a name ending in "iso", else English. A
// translated table put into the template localizes the comic it opens as.
TEST_F(TemplateTest, TheTranslationTableGoesBesideTheTemplate)
{
    defaults->setBool(EmitLocalizableTemplatesKey, true);
    auto document = documentWith(10);   // the tenth page has a lettering
    const QString folder = in(QStringLiteral("templates"));
    QDir().mkpath(folder);
    struct Case {
        QString name;
        QString language;
    };
    for (const Case& c : {Case{QStringLiteral("Heroesiso.tftemplate"), QStringLiteral("fr")},
                          Case{QStringLiteral("Heroes.tftemplate"), QStringLiteral("en")}}) {
        SCOPED_TRACE(c.name.toStdString());
        const QString target = QDir(folder).filePath(c.name);
        ASSERT_TRUE(document->_doSaveDodudAsTemplateToPath(target));
        const QString strings = QDir(folder).filePath(c.language + QStringLiteral(".lproj/Localizable.strings"));
        ASSERT_TRUE(QFileInfo(strings).isFile());
        EXPECT_FALSE(QFileInfo::exists(QDir(target).filePath(c.language + QStringLiteral(".lproj"))));
        const QByteArray data = tftest::readFile(strings);
        EXPECT_TRUE(data.startsWith("\xFF\xFE"));
        const auto table = platform::StringsFile::tableWithData(data);
        ASSERT_TRUE(table);
        EXPECT_EQ(*table, localizableStrings(*document->dodud()));
        EXPECT_EQ(table->value(QStringLiteral("WHAM!")), QStringLiteral("WHAM!"));
    }
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("fr.lproj"))).isDir());

    // A translator's table, put among the template's resources (its English folder).
    const QString target = QDir(folder).filePath(QStringLiteral("Heroes.tftemplate"));
    platform::StringsFile::Table translated = *platform::StringsFile::tableWithContentsOfFile(
        QDir(folder).filePath(QStringLiteral("en.lproj/Localizable.strings")));
    translated.insert(QStringLiteral("WHAM!"), QStringLiteral("BRAOUM !"));
    QDir().mkpath(QDir(target).filePath(QStringLiteral("Contents/Resources/en.lproj")));
    ASSERT_TRUE(tftest::writeFile(QDir(target).filePath(QStringLiteral("Contents/Resources/en.lproj/Localizable.strings")),
                                  platform::StringsFile::dataWithTable(translated)));
    auto fresh = open(target);
    ASSERT_TRUE(fresh && fresh->dodud());
    EXPECT_TRUE(fresh->fileURL().isEmpty());
    EXPECT_TRUE(letteringTexts(*fresh->dodud()).contains(QStringLiteral("BRAOUM !")));
    EXPECT_FALSE(letteringTexts(*fresh->dodud()).contains(QStringLiteral("WHAM!")));
}

// A new document starts from the default template: its one page and its named styles,
// untitled, of the preferred save type; a template that cannot be read is presented and
// the document gets a blank comic.
TEST_F(TemplateTest, ANewDocumentStartsFromTheDefaultTemplate)
{
    auto document = std::static_pointer_cast<DodudDocument>(controller->makeUntitledDocumentOfType(TFArchiveUTIType, nullptr));
    ASSERT_TRUE(document);
    opened.push_back(document);
    ASSERT_TRUE(document->dodud());
    EXPECT_EQ(document->dodud()->pages().size(), 1u);
    EXPECT_TRUE(document->dodud()->pages()[0]->elements().empty());
    EXPECT_EQ(document->dodud()->pageFormat()->size(), platform::Size(595, 842));
    for (const auto& [name, type] : {std::pair{"Narration", "Caption"}, std::pair{"Heavy Border", "Panel"}, std::pair{"Fire", "Lettering"},
                                     std::pair{"Cream Paper", "Page"}, std::pair{"Drop Shadow", "Stamp"}}) {
        EXPECT_TRUE(document->dodud()->stylesheet()->styleWithName(QString::fromLatin1(name), QString::fromLatin1(type))) << name;
    }
    for (const QString& type : Stylesheet::styleTypes()) {
        ASSERT_TRUE(document->dodud()->stylesheet()->stylesForType(type)) << type.toStdString();
        EXPECT_EQ(document->dodud()->stylesheet()->stylesForType(type)->size(), 3u) << type.toStdString();
    }
    EXPECT_TRUE(document->fileURL().isEmpty());
    EXPECT_EQ(document->fileType(), DodudDocument::preferredSaveType());
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_TRUE(presenter->errors.empty());

    tftest::LogCapture log;
    defaults->setString(NewDocumentDefaultTemplatePreferenceKey, in(QStringLiteral("missing.tftemplate")));
    auto fallback = std::static_pointer_cast<DodudDocument>(controller->makeUntitledDocumentOfType(TFArchiveUTIType, nullptr));
    ASSERT_TRUE(fallback && fallback->dodud());
    opened.push_back(fallback);
    EXPECT_EQ(presenter->errors.size(), 1u);
    EXPECT_TRUE(log.contains(QStringLiteral("failed to open default template")));
    EXPECT_EQ(fallback->dodud()->pages().size(), 1u);
}

}  // namespace
