#include <Platform/Core/Bundle.h>
#include <Platform/Core/PropertyListSerialization.h>

#include <gtest/gtest.h>

#include <QDir>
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
    qputenv("TF_RESOURCES_DIR", dir.path().toUtf8());

    Bundle& bundle = Bundle::mainBundle();
    EXPECT_EQ(bundle.resourcePath(), dir.path());
    EXPECT_EQ(bundle.pathForResource(QStringLiteral("Info"), QStringLiteral("plist")), dir.filePath(QStringLiteral("Info.plist")));
    EXPECT_EQ(bundle.pathForResource(QStringLiteral("Textures")), dir.filePath(QStringLiteral("Textures")));
    EXPECT_TRUE(bundle.pathForResource(QStringLiteral("Missing"), QStringLiteral("png")).isNull());
    // The shipped list overrides and adds; the built-in entries stay.
    EXPECT_EQ(bundle.objectForInfoDictionaryKey(CFBundleShortVersionStringKey), Value("3.1b2"));
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey(QStringLiteral("UTExportedTypeDeclarations")).isList());
    EXPECT_EQ(bundle.objectForInfoDictionaryKey(CFBundleIdentifierKey), Value("com.zorvane.toonfold"));
    EXPECT_FALSE(bundle.objectForInfoDictionaryKey(CFBundleVersionKey).toString().isEmpty());
    bundle.setInfoValue(CFBundleVersionKey, Value());
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey(CFBundleVersionKey).isNil());
}

}  // namespace
