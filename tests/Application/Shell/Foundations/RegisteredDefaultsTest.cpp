// The registered defaults, the once-per-process set-up of the preferences, the update
// switch of the administrator settings and the default template's path.

#include "ShellTestSupport.h"

#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Settings/AdministratorSettings.h>
#include <Application/Documents/Settings/ApplicationPreferences.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Settings/RegisteredDefaults.h>
#include <Application/Documents/Storage/ApplicationFolders.h>
#include <Application/Documents/Storage/ApplicationStorage.h>

#include <ZVAppKit/Sound/ZVSound.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/Core/UserDefaults.h>

#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

namespace {

using namespace ToonfoldDocuments;
using platform::Value;

// Checks the registered defaults first as a plain table, row by row, and then through what they
// lead to: units per locale, stored values that win, the view of a new document, and a start-up
// run. Values go from the table into a UserDefaults on a temporary file, and from there to the
// documents and to ApplicationPreferences. Much of what the tests touch belongs to the whole
// process: the default locale, the shared storage and settings, the mute, the page units and
// environment variables. Each must be set before the call that reads it.
QString typeOf(const Value& value)
{
    if (value.isString())
        return QStringLiteral("string");
    // Asked before the number checks, so a boolean is named "bool" whatever isNumber() answers for
    // it.
    if (value.isBoolean())
        return QStringLiteral("bool");
    // Only the Float kind passes. A zoom of 1.25 held as a Double falls through to "other" and
    // fails its row.
    if (value.isNumber() && value.numberType() == platform::NumberType::Float)
        return QStringLiteral("float");
    // Float has already returned and Double is shut out here, so the remaining number kinds count
    // as integers, whatever their width.
    if (value.isNumber() && value.numberType() != platform::NumberType::Double)
        return QStringLiteral("integer");
    return QStringLiteral("other");
}

// Changes the process-wide default locale for one block. As the destructor puts it back, a failed
// ASSERT that returns early still restores it.
class LocaleScope {
public:
    // QLocale() copies the current default, and the initializer runs before the body, so the old
    // locale is held before the new one takes its place.
    explicit LocaleScope(const QLocale& locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// The preferences' table, key by key, in order.
TEST(RegisteredDefaults, TheTableInOrder)
{
    // The units row depends on the locale: 0 holds for the United States, while Germany would give
    // 2.
    LocaleScope us(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString cyan = QStringLiteral("0.000000 1.000000 1.000000 1.000000");
    // The kind is compared apart from the value, so a right number of the wrong kind fails,
    // however Value's own equality treats the two.
    struct Row {
        const char* key;
        const char* type;
        Value value;
    };
    // Compared by position, so a new key needs its row at the same place as in the table. The f
    // suffix and the qint64 casts choose the kind of each number.
    const Row expected[] = {
        {"ClipElementsPreference", "bool", Value(false)},
        {"PlaySoundsPreference", "bool", Value(true)},
        {"AppleAntiAliasingThreshold", "float", Value(5.0f)},
        {"AppleSmoothFontsSizeThreshold", "float", Value(5.0f)},
        {"AppleSmoothFixedFontsSizeThreshold", "float", Value(5.0f)},
        {"PageSizeUnitsPreference", "integer", Value(qint64(0))},
        {"CenteredRulerOriginPreference", "bool", Value(false)},
        {"ShowMailingListDialog", "bool", Value(true)},
        {"DontImportImages", "bool", Value(false)},
        {"CreateCaptionsFromiPhotoComments", "bool", Value(true)},
        {"CreateCaptionsFromiPhotoTitles", "bool", Value(false)},
        {"PanelOrderRowTolerance", "float", Value(10.0f)},
        {"NewDocumentTemplatePreference", "integer", Value(qint64(0))},
        {"NewDocumentDefaultTemplatePreference", "string", Value(QStringLiteral("Templates/Blank/Blank (with Styles).tftemplate"))},
        {"NewDocumentSaveAsPackage", "bool", Value(false)},
        {"CameraListFailure", "bool", Value(false)},
        {"SuppressCameraDiscoveryWarning", "bool", Value(false)},
        {"CameraPreviewCompatibleMode", "bool", Value(false)},
        {"CenterDodud", "bool", Value(true)},
        {"GuidelinesColor", "string", Value(cyan)},
        {"SpacingColor", "string", Value(cyan)},
        {"DefaultZoom", "float", Value(1.25f)},
        {"VerticalEditorLayout", "bool", Value(false)},
        {"ForceSoftwareFiltering", "bool", Value(false)},
        {"ShouldRebuildFilterThumbnails", "bool", Value(false)},
        {"HVContinuousSpellCheckPreference", "bool", Value(true)},
        {"MediaBrowserAddedDesktopRootNode", "bool", Value(false)},
        {"MediaBrowserApplePhotosParserDisabled", "bool", Value(false)},
        {"SupportAddress", "string", Value(QStringLiteral("support@toonfold.example"))},
    };
    const RegisteredDefaults::Table table = RegisteredDefaults::registrationTable();
    // This has to stop the test: the loop runs to table.size() and indexes expected with it, so a
    // longer table would read past the array.
    ASSERT_EQ(table.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < table.size(); ++i) {
        const Row& row = expected[i];
        SCOPED_TRACE(row.key);
        EXPECT_EQ(table[i].first, QString::fromLatin1(row.key));
        EXPECT_EQ(typeOf(table[i].second), QString::fromLatin1(row.type));
        EXPECT_EQ(table[i].second, row.value);
    }
}

TEST(RegisteredDefaults, UnitsFollowTheLocaleAndAStoredValueWins)
{
    QTemporaryDir dir;
    // Each locale gets a preferences file named after it, such as de_DE.plist, so nothing stored
    // in one round can reach the next.
    for (const auto& [locale, units] : {std::pair{QLocale(QLocale::German, QLocale::Germany), 2},
                                        std::pair{QLocale(QLocale::English, QLocale::UnitedStates), 0},
                                        std::pair{QLocale(QLocale::French, QLocale::France), 2}}) {
        // In force through both the registration and the read below, and undone at the end of each
        // round.
        LocaleScope scope(locale);
        platform::UserDefaults defaults(dir.filePath(locale.name() + QStringLiteral(".plist")));
        RegisteredDefaults::registerDefaults(defaults);
        EXPECT_EQ(defaults.integerForKey(PageSizeUnitsPreferenceKey), units) << locale.name().toStdString();
    }

    // One registration covers what the documents read: their own table is the same one.
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.plist")));
    DocumentSettings::registerDefaults(defaults);
    EXPECT_TRUE(defaults.boolForKey(ShowMailingListDialogKey));
    EXPECT_FLOAT_EQ(defaults.floatForKey(DefaultZoomKey), 1.25f);
    // Both stored values differ from the registered ones (2.0 against 1.25, false against true),
    // so the second registration would show if it overwrote them.
    defaults.setFloat(DefaultZoomKey, 2.0f);
    defaults.setBool(ShowMailingListDialogKey, false);
    RegisteredDefaults::registerDefaults(defaults);
    EXPECT_FLOAT_EQ(defaults.floatForKey(DefaultZoomKey), 2.0f);
    EXPECT_FALSE(defaults.boolForKey(ShowMailingListDialogKey));
    // Taking the stored 2.0 away uncovers the registered 1.25 again: the two are separate layers,
    // and storing a value does not replace the default below it.
    defaults.removeObject(DefaultZoomKey);
    EXPECT_FLOAT_EQ(defaults.floatForKey(DefaultZoomKey), 1.25f);
}

// A comic made from the bundled blank template takes the registered zoom and layout
// (with nothing registered the view would open at zoom 0).
TEST(RegisteredDefaults, ACommicFromTheBlankTemplateOpensAtTheDefaultZoom)
{
    // Made first, because the storage and the preferences file below both take their paths from
    // it.
    shelltest::XdgTree xdg;
    ApplicationStorage::setShared(std::make_shared<ApplicationStorage>(xdg.state(), QStringLiteral("com.zorvane.toonfold")));
    auto defaults = std::make_shared<platform::UserDefaults>(xdg.path(QStringLiteral("defaults.plist")));
    DocumentSettings::setUserDefaults(defaults);
    // An empty list names no administrator file, so settings on the computer running the test
    // cannot sway the result.
    DocumentSettings::setAdministratorSettings(std::make_shared<AdministratorSettings>(QStringList{}));
    auto controller = std::make_shared<platform::DocumentController>();
    DodudDocument::configureDocumentController(*controller);

    // The cast is unchecked. It relies on configureDocumentController() having made DodudDocument
    // the class for this type.
    auto document = std::static_pointer_cast<DodudDocument>(controller->makeUntitledDocumentOfType(TFArchiveUTIType, nullptr));
    ASSERT_TRUE(document && document->dodud());
    EXPECT_FLOAT_EQ(document->dodud()->viewSettings()->zoomLevel(), 1.25f);
    EXPECT_FALSE(document->dodud()->viewSettings()->scriptVerticalLayout());
    document->close();

    // Stored after the first document was made. The second must show 0.5 and the vertical layout,
    // so the values have to be read anew for each document.
    defaults->setFloat(DefaultZoomKey, 0.5f);
    defaults->setBool(VerticalEditorLayoutKey, true);
    document = std::static_pointer_cast<DodudDocument>(controller->makeUntitledDocumentOfType(TFArchiveUTIType, nullptr));
    ASSERT_TRUE(document && document->dodud());
    EXPECT_FLOAT_EQ(document->dodud()->viewSettings()->zoomLevel(), 0.5f);
    EXPECT_TRUE(document->dodud()->viewSettings()->scriptVerticalLayout());
    document->close();

    // These are shared by the process and point into the temporary tree, so they are dropped
    // before the tree goes and later tests start without them.
    DocumentSettings::setUserDefaults(nullptr);
    DocumentSettings::setAdministratorSettings(nullptr);
    ApplicationStorage::setShared(nullptr);
}

// Only a stored false turns updates off; a missing file counts as on, the same as true.
TEST(ApplicationPreferences, UserUpdatesFollowTheAdministrator)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Admin Settings.plist"));
    tftest::ZVLoggingLevelScope level(ZVLogLevelInfo);
    struct Case {
        const char* name;
        Value enable;   // nil: no file
        bool enabled;
    };
    for (const Case& c : {Case{"no file", Value(), true}, Case{"true", Value(true), true}, Case{"false", Value(false), false}}) {
        SCOPED_TRACE(c.name);
        // Clears the file of the round before, so that a nil case really runs without one. On the
        // first round there is nothing to remove, and the result is ignored.
        QFile::remove(file);
        if (!c.enable.isNil()) {
            platform::ValueMap settings;
            settings.insert(AdminEnableUserUpdatesKey, c.enable);
            ASSERT_TRUE(platform::PropertyListSerialization::writePropertyList(Value(settings), file, platform::PropertyListFormat::XML));
        }
        AdministratorSettings administrator(QStringList{file});
        // Asked before the log capture starts, so anything logged by this call stays out of the
        // line count below.
        EXPECT_EQ(ApplicationPreferences::userUpdatesEnabled(administrator), c.enabled);

        // The start-up's two lines when updates are off, one when they are on.
        tftest::LogCapture log;
        platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.plist")));
        // The last argument is an empty mute callback, so initialize() has to manage without one.
        ApplicationPreferences::initialize(defaults, ApplicationFolders(dir.filePath(QStringLiteral("data")), {}), administrator, {});
        // Leaving out the first letter matches both "updates" and "Updates".
        const QStringList lines = log.lines().filter(QStringLiteral("pdates"));
        if (c.enabled) {
            EXPECT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral("User updates enabled")));
        } else {
            // Stops the test on a wrong count, since lines[0] and lines[1] are read next.
            ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
            EXPECT_TRUE(lines[0].contains(QStringLiteral("disabling user updates")));
            EXPECT_TRUE(lines[1].contains(QStringLiteral("User updates disabled")));
        }
    }
}

// The set-up of a start: the table, the user's folders, the sounds and the units.
TEST(ApplicationPreferences, InitializeRegistersMakesTheFoldersMutesAndSetsUnits)
{
    shelltest::XdgTree xdg;
    LocaleScope metric(QLocale(QLocale::German, QLocale::Germany));
    AdministratorSettings administrator(QStringList{});
    // Must come after the XDG tree is set up: the folders are looked for under xdg.data() at the
    // end.
    const ApplicationFolders folders = ApplicationFolders::system();
    const int unitsBefore = PageFormat::units();
    // The second round runs on the same file and folders, so it also covers a start where the
    // folders already exist.
    for (const bool playSounds : {true, false}) {
        SCOPED_TRACE(playSounds ? "sounds" : "silent");
        platform::UserDefaults defaults(xdg.path(QStringLiteral("defaults.plist")));
        defaults.setBool(PlaySoundsPreferenceKey, playSounds);
        // Known starting points: sound on, and units of 3, which the German locale does not give.
        // A result of 2 therefore shows that initialize() set the units.
        ZVSound::mute(false);
        PageFormat::setUnits(3);
        ApplicationPreferences::initialize(defaults, folders, administrator, [](bool mute) { ZVSound::mute(mute); });
        EXPECT_EQ(ZVSound::isMuted(), !playSounds);
        EXPECT_EQ(PageFormat::units(), 2);
        EXPECT_TRUE(defaults.registeredDefaults().contains(DefaultZoomKey));
    }
    for (const QString& folder : {QStringLiteral("zorvane LLC/Toonfold/Templates"), QStringLiteral("zorvane LLC/Toonfold/Layouts")})
        EXPECT_TRUE(QFileInfo(QDir(xdg.data()).filePath(folder)).isDir()) << folder.toStdString();
    // Mute and units outlive the test, so they are set back for the tests that follow.
    ZVSound::mute(false);
    PageFormat::setUnits(unitsBefore);
}

TEST(ApplicationPreferences, MakeTemplatePathAbsolute)
{
    QTemporaryDir resources;
    const QByteArray saved = qgetenv("TF_RESOURCES_DIR");
    // Relative template paths are resolved against this folder, so it must be set before the first
    // call.
    qputenv("TF_RESOURCES_DIR", QFile::encodeName(resources.path()));
    const auto make = [&](const QString& relative) {
        QDir().mkpath(QFileInfo(resources.filePath(relative)).absolutePath());
        tftest::writeFile(resources.filePath(relative), "t");
    };
    // Three situations: Both has the two extensions side by side, Old has only .tf2tpl, and Gone,
    // used below, has no file.
    make(QStringLiteral("Templates/Both/Both.tftemplate"));
    make(QStringLiteral("Templates/Both/Both.tf2tpl"));
    make(QStringLiteral("Templates/Old/Old.tf2tpl"));
    tftest::LogCapture log;
    struct Case {
        const char* path;
        QString expected;
    };
    for (const Case& c : {
             // An absolute path comes back unchanged, although no such file was made: its
             // existence is not checked.
             Case{"/srv/templates/Mine.tftemplate", QStringLiteral("/srv/templates/Mine.tftemplate")},
             // The stored extension does not matter: the current kind wins.
             Case{"Templates/Both/Both.tf2tpl", resources.filePath(QStringLiteral("Templates/Both/Both.tftemplate"))},
             Case{"Templates/Old/Old.tftemplate", resources.filePath(QStringLiteral("Templates/Old/Old.tf2tpl"))},
             Case{"Templates/Gone/Gone.tftemplate", QString()},
         }) {
        // For the missing template an empty result is expected. QString compares null and empty as
        // equal, so either would pass.
        EXPECT_EQ(ApplicationPreferences::makeTemplatePathAbsolute(QString::fromUtf8(c.path)), c.expected) << c.path;
    }
    // Exactly one line for the four cases: only the missing template is logged, by its name
    // without the extension and its relative folder.
    EXPECT_EQ(log.count(QStringLiteral("didn't find the template: Gone in templates dir: Templates/Gone!")), 1);
    qputenv("TF_RESOURCES_DIR", saved);
}

}  // namespace
