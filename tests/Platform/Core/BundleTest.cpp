/*
 * Checks where Bundle finds resources, information entries, localized texts and companion
 * programs. The tests write small files into a temporary folder and name it in TF_RESOURCES_DIR or
 * TF_AUXILIARY_DIR. The resources folder has to be filled and named before the first call of
 * mainBundle(). The auxiliary folder is changed after the bundle exists and must still take
 * effect.
 */
#include <Platform/Core/Bundle.h>
#include <Platform/Core/PropertyListSerialization.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace platform;

// Each test case runs in its own process, so the bundle is read here for the first time.
TEST(Bundle, ResourcesAndInformationList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Textures")));
    ASSERT_TRUE(PropertyListSerialization::writePropertyList(
        Value(ValueMap{{CFBundleShortVersionStringKey, Value("3.1b2")}, {QStringLiteral("UTExportedTypeDeclarations"), Value(ValueList{})}}),
        dir.filePath(QStringLiteral("Info.plist")), PropertyListFormat::XML));
    // Set after the list is written and before mainBundle() is called, so the bundle's first look
    // already finds both.
    qputenv("TF_RESOURCES_DIR", dir.path().toUtf8());

    Bundle& bundle = Bundle::mainBundle();
    EXPECT_EQ(bundle.resourcePath(), dir.path());
    EXPECT_EQ(bundle.pathForResource(QStringLiteral("Info"), QStringLiteral("plist")), dir.filePath(QStringLiteral("Info.plist")));
    EXPECT_EQ(bundle.pathForResource(QStringLiteral("Textures")), dir.filePath(QStringLiteral("Textures")));
    // A missing resource gives a null string, not the path where it would have been.
    EXPECT_TRUE(bundle.pathForResource(QStringLiteral("Missing"), QStringLiteral("png")).isNull());
    // The shipped list overrides and adds; the built-in entries stay.
    EXPECT_EQ(bundle.objectForInfoDictionaryKey(CFBundleShortVersionStringKey), Value("3.1b2"));
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey(QStringLiteral("UTExportedTypeDeclarations")).isList());
    // The written list has no identifier, so this value can come just from the built-in entries.
    EXPECT_EQ(bundle.objectForInfoDictionaryKey(CFBundleIdentifierKey), Value("com.zorvane.toonfold"));
    EXPECT_FALSE(bundle.objectForInfoDictionaryKey(CFBundleVersionKey).toString().isEmpty());
    // Storing a nil value makes the key read as absent, even though it had a built-in entry a line
    // earlier.
    bundle.setInfoValue(CFBundleVersionKey, Value());
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey(CFBundleVersionKey).isNil());
}

TEST(Bundle, StringTables)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("en.lproj")));
    // Count holds a number on purpose, to see what happens to an entry that is not text.
    ASSERT_TRUE(PropertyListSerialization::writePropertyList(
        Value(ValueMap{{QStringLiteral("Default"), Value("Standard")}, {QStringLiteral("Count"), Value(3)}}),
        dir.filePath(QStringLiteral("en.lproj/Localizable.strings")), PropertyListFormat::XML));
    // The same key with another text, so the result shows which table was read.
    ASSERT_TRUE(PropertyListSerialization::writePropertyList(Value(ValueMap{{QStringLiteral("Default"), Value("Other")}}),
                                                             dir.filePath(QStringLiteral("en.lproj/Menus.strings")),
                                                             PropertyListFormat::XML));
    qputenv("TF_RESOURCES_DIR", dir.path().toUtf8());
    const Bundle& bundle = Bundle::mainBundle();
    // A string found in the table wins over the given value. Otherwise the value is returned, and
    // if that is empty, the key itself. An unknown table behaves like a missing key, and so does a
    // name that points out of the language folder.
    const struct {
        const char* key;
        const char* value;
        const char* table;
        const char* text;
    } cases[] = {
        {"Default", "", "", "Standard"},
        {"Default", "Fallback", "", "Standard"},
        {"Default", "", "Menus", "Other"},
        {"Missing", "", "", "Missing"},
        {"Missing", "Fallback", "", "Fallback"},
        {"Count", "", "", "Count"},             // not a string entry
        {"Default", "", "NoSuchTable", "Default"},
        {"Default", "", "../Localizable", "Default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bundle.localizedString(QString::fromUtf8(c.key), QString::fromUtf8(c.value), QString::fromUtf8(c.table)),
                  QString::fromUtf8(c.text))
            << c.key << " " << c.table;
}

// Companion programs: executables in $TF_AUXILIARY_DIR, else beside the running program.
TEST(Bundle, AuxiliaryExecutables)
{
    const Bundle& bundle = Bundle::mainBundle();
    const QFileInfo self(QCoreApplication::applicationFilePath());
    // With the variable unset the search uses the running program's folder, where the test binary
    // itself is an executable sure to exist.
    qunsetenv("TF_AUXILIARY_DIR");
    EXPECT_EQ(bundle.pathForAuxiliaryExecutable(self.fileName()), self.absoluteFilePath());

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Folder")));
    // Tool and Plain differ just in the execute permission given below, so that bit alone decides
    // between them.
    QFile tool(dir.filePath(QStringLiteral("Tool"))), plain(dir.filePath(QStringLiteral("Plain")));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly) && plain.open(QIODevice::WriteOnly));
    ASSERT_TRUE(tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner));
    qputenv("TF_AUXILIARY_DIR", dir.path().toUtf8());
    // Folder normally carries execute permission as well, as directories do, so the lookup must
    // also ask for a regular file.
    const struct {
        const char* name;
        bool found;
    } cases[] = {
        {"Tool", true}, {"Plain", false}, {"Folder", false}, {"Missing", false},
        {"../Tool", false}, {"", false}, {"..", false},
    };
    for (const auto& c : cases) {
        const QString found = bundle.pathForAuxiliaryExecutable(QString::fromLatin1(c.name));
        EXPECT_EQ(found, c.found ? dir.filePath(QString::fromLatin1(c.name)) : QString()) << c.name;
    }
    // The variable takes the place of the program's folder.
    EXPECT_TRUE(bundle.pathForAuxiliaryExecutable(self.fileName()).isNull());
    qunsetenv("TF_AUXILIARY_DIR");
}

}  // namespace
