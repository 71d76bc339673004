/*
 * Checks the tool that writes pictures of the interface's forms to a folder and then ends the
 * process. Because a successful dump exits, it runs inside EXPECT_EXIT in a child process, and the
 * parent afterwards reads the files from disk. Settings reach the dump through user defaults
 * rather than arguments.
 */
#include <ZVAppKit/Debug/ZVDumpUI.h>

#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>

#include <tests/support/TestPaths.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Where the dump of these tests goes: the gallery of the interface, kept for a person
// to look at beside the other screenshots.
QString gallery()
{
    return tftest::testOutputPath(QStringLiteral("screenshots/interface-dump"));
}

// Called inside the EXPECT_EXIT statements, so the settings are made in the child just before it
// dumps. The language list holds "en" alone, which fixes the last folder of the output path.
void setDumpDefaults(const QString& dumpPath)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setBool(QStringLiteral("dump"), true);
    defaults.setString(QStringLiteral("dumpPath"), dumpPath);
    defaults.setObject(QStringLiteral("AppleLanguages"), platform::Value(platform::ValueList{platform::Value(QStringLiteral("en"))}));
}

// Pictures land in base/program name/language; a program file "tests.exe" would give "tests/en".
QString languageFolder(const QString& base)
{
    return QDir(base).filePath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral("/en"));
}

class ZVDumpUITest : public ::testing::Test {
protected:
    // The threadsafe style starts the test program afresh for the child instead of only forking,
    // which matters once a GUI library may have threads running. The child repeats the test body
    // up to its EXPECT_EXIT.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ZVDumpUITest, WithoutTheDefaultReturnsAtOnce)
{
    platform::UserDefaults::standard().removeObject(QStringLiteral("dump"));
    ZVDumpUI();
    // Reaching this line is the result: a dump would have ended the process.
    SUCCEED();
}

TEST_F(ZVDumpUITest, WritesOnePictureOfEveryFormAndExitsWithZero)
{
    QDir(gallery()).removeRecursively();
    QDir().mkpath(gallery());
    EXPECT_EXIT(
        {
            setDumpDefaults(gallery());
            ZVDumpUI();
        },
        ::testing::ExitedWithCode(0), "UI dumped to");

    const QDir folder(languageFolder(gallery()));
    const QStringList pictures = folder.entryList({QStringLiteral("*.png")}, QDir::Files);
    const QStringList forms = platform::InterfaceRegistry::shared().interfaceNames();
    // With no registered forms the loop below would pass without checking anything.
    ASSERT_FALSE(forms.isEmpty());
    for (const QString& form : forms) {
        // Names are form, window part and number, as in "ZVAbout_Window_0.png". The form's name is
        // escaped so that special characters in it match literally.
        const QStringList ofForm = pictures.filter(QRegularExpression(QStringLiteral("^%1_[A-Za-z0-9_]+_[0-9]+\\.png$").arg(QRegularExpression::escape(form))));
        EXPECT_FALSE(ofForm.isEmpty()) << form.toStdString();
        for (const QString& name : ofForm) {
            const QImage image(folder.filePath(name));
            // An image that failed to load has width 0, so this catches unreadable files as well
            // as tiny ones.
            EXPECT_GT(image.width(), 20) << name.toStdString();
            EXPECT_GT(image.height(), 20) << name.toStdString();
        }
    }
    EXPECT_TRUE(pictures.contains(QStringLiteral("ZVAbout_Window_0.png"))) << pictures.join(QLatin1Char(' ')).toStdString();
}

TEST_F(ZVDumpUITest, FoldersAreMadeOneLevelAtATime)
{
    QTemporaryDir dir;
    // Two levels are absent here, "missing" and "parent" inside it; the dump must still end with
    // code 0 and its message.
    const QString base = dir.filePath(QStringLiteral("missing/parent"));
    EXPECT_EXIT(
        {
            setDumpDefaults(base);
            ZVDumpUI();
        },
        ::testing::ExitedWithCode(0), "UI dumped to");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

}  // namespace
