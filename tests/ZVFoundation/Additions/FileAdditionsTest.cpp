/*
 * Runs the file helpers against real files: creating temporary and uniquely named ones, matching
 * types, shortening paths and removing trees. Most tests work in a QTemporaryDir that deletes
 * itself, while the temporary-file test writes to the system folder and removes its files by hand.
 * Several expectations build on files left by earlier calls in the same test, so the order of the
 * lines matters. The relative-path test redirects two environment variables through a scoped
 * object that restores them on exit.
 */
#include <ZVFoundation/Additions/NSFileHandle+ZVAdditions.h>
#include <ZVFoundation/Additions/NSFileManager+ZVAdditions.h>
#include <ZVFoundation/Additions/NSFileManager+ZVPortability.h>

#include <Platform/Core/Bundle.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <set>

namespace {

using namespace ZVAdditions;

// Creates an empty file, or empties an existing one. A failed ASSERT_TRUE leaves only this helper,
// so the calling test carries on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
public:
    // The old state is read in the initialisers, before the body overwrites the variable.
    ScopedEnvironment(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value.toUtf8());
    }
    // had_ separates a variable that was unset from one that was set but empty, so the first is
    // removed again rather than left empty.
    ~ScopedEnvironment()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST(FileAdditions, TemporaryFilesAreNewAndPrivate)
{
    QString path;
    std::unique_ptr<QFile> file = temporaryFileHandleWithName(QStringLiteral("temp"), QStringLiteral("pdf"), &path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir::tempPath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^temp[A-Za-z0-9]{6}\\.pdf$")).match(QFileInfo(path).fileName()).hasMatch())
        << path.toStdString();
    // Neither the group nor others may read or write the file.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup), 0);
    EXPECT_TRUE(writeString(*file, QStringLiteral("%PDF \u00e9")));
    file.reset();   // the handle closes the file
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("%PDF \xc3\xa9"));
    QFile::remove(path);

    std::set<QString> names;
    // Each file is removed before the next is made, so avoiding names already on disk would not be
    // enough to get 20 different paths.
    for (int i = 0; i < 20; ++i) {
        QString p;
        auto f = temporaryFileHandleWithName(QStringLiteral("temp"), QStringLiteral("pdf"), &p);
        ASSERT_NE(f, nullptr);
        names.insert(p);
        QFile::remove(p);
    }
    EXPECT_EQ(names.size(), 20u);

    QString barePath;
    std::unique_ptr<QFile> bare = temporaryFileHandleWithName(QString(), QString(), &barePath);
    ASSERT_NE(bare, nullptr);
    // With no name and no extension just the six generated characters remain, without a dot.
    EXPECT_EQ(QFileInfo(barePath).fileName().size(), 6);
    QFile::remove(barePath);
    // A name must not lead out of the temporary folder.
    EXPECT_EQ(temporaryFileHandleWithName(QStringLiteral("../escape"), QString(), nullptr), nullptr);
    EXPECT_EQ(temporaryFileHandleWithName(QStringLiteral("t"), QStringLiteral("x/y"), nullptr), nullptr);
}

TEST(FileAdditions, UniqueFilesAreTakenWhenNamed)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("Photo.png")));
    touch(dir.filePath(QStringLiteral("Photo 2.png")));
    // "Photo" and "Photo 2" are taken for png, so counting goes on to 3.
    const QString third = uniqueFileInDirectory(dir.path(), QStringLiteral("Photo"), QStringLiteral("png"));
    EXPECT_EQ(third, dir.filePath(QStringLiteral("Photo 3.png")));
    EXPECT_TRUE(QFileInfo(third).isFile());   // reserved: the next caller gets another name
    EXPECT_EQ(uniqueFileInDirectory(dir.path(), QStringLiteral("Photo"), QStringLiteral("png")), dir.filePath(QStringLiteral("Photo 4.png")));
    // Without an extension the plain name is still free, since Photo.png is a different name. This
    // call creates it as a file, which pushes the folder below to "Photo 2".
    EXPECT_EQ(uniqueFileInDirectory(dir.path(), QStringLiteral("Photo"), QString()), dir.filePath(QStringLiteral("Photo")));
    const QString folder = uniqueFileInDirectory(dir.path(), QStringLiteral("Photo"), QString(), true);
    EXPECT_EQ(folder, dir.filePath(QStringLiteral("Photo 2")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(uniqueFileInDirectory(dir.path(), QStringLiteral("../Photo"), QString()).isNull());
    // A missing parent folder is not created; the call gives null.
    EXPECT_TRUE(uniqueFileInDirectory(dir.filePath(QStringLiteral("missing")), QStringLiteral("x"), QString()).isNull());
}

TEST(FileAdditions, AliasesAreNotResolved)
{
    for (const QString& path : {QStringLiteral("/no/such/file"), QDir::homePath(), QString()}) {
        EXPECT_EQ(resolveAliasPath(path), path);
        EXPECT_EQ(resolveAliasPath(path, true), path);
        EXPECT_TRUE(pathResolved(path, false).isNull());
        EXPECT_FALSE(isAliasPath(path));
    }
}

TEST(FileAdditions, PathIsType)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("a.png")), bare = dir.filePath(QStringLiteral("README"));
    touch(png);
    touch(bare);
    using platform::Value;
    EXPECT_TRUE(pathIsType(png, {Value("jpg"), Value("png")}));
    EXPECT_FALSE(pathIsType(png, {Value("PNG")}));   // case-sensitive
    EXPECT_FALSE(pathIsType(png, {}));
    EXPECT_FALSE(pathIsType(bare, {Value("")}));     // neither extension nor type code
    // The extension matches, but the file must also exist.
    EXPECT_FALSE(pathIsType(dir.filePath(QStringLiteral("missing.png")), {Value("png")}));
    EXPECT_TRUE(pathIsType(png, {Value(0)}));        // the type code here is always 0
}

TEST(FileAdditions, RelativePaths)
{
    // Resources and home are folders the test makes, side by side, so the cases do not
    // depend on where the checkout or the user's home folder lie.
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Resources")) && QDir(root.path()).mkpath(QStringLiteral("home")));
    const QString resources = root.filePath(QStringLiteral("Resources")), home = root.filePath(QStringLiteral("home"));
    // Both variables must be set before the two assertions below, which confirm that the bundle
    // and Qt really use the test folders. They are restored even if an assertion ends the test
    // early.
    const ScopedEnvironment resourcesVariable("TF_RESOURCES_DIR", resources), homeVariable("HOME", home);
    ASSERT_EQ(platform::Bundle::mainBundle().resourcePath(), resources);
    ASSERT_EQ(QDir::homePath(), home);
    // Resource paths lose their folder, home paths get "~", and others stay as they are; each pair
    // is checked in both directions.
    const std::pair<QString, QString> cases[] = {
        {resources + QStringLiteral("/Textures/paper.png"), QStringLiteral("Textures/paper.png")},
        {home + QStringLiteral("/Comics/a.tftemplate"), QStringLiteral("~/Comics/a.tftemplate")},
        {QStringLiteral("/opt/other/x"), QStringLiteral("/opt/other/x")},
    };
    for (const auto& [absolute, relative] : cases) {
        EXPECT_EQ(convertToRelativePath(absolute), relative);
        EXPECT_EQ(convertFromRelativePath(relative), absolute);
    }
    EXPECT_EQ(convertFromRelativePath(QStringLiteral("~")), home);
    // "Resourcesx" begins with the same text as the resource folder but is its sibling, so a bare
    // prefix comparison would be wrong here.
    EXPECT_EQ(convertToRelativePath(resources + QStringLiteral("x")), resources + QStringLiteral("x"));   // not inside
}

TEST(FileAdditions, RemoveItemRemovesLinksNotTheirTargets)
{
    QTemporaryDir dir, outside;
    touch(outside.filePath(QStringLiteral("keep.txt")));
    const QString folder = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    touch(folder + QStringLiteral("/sub/a.txt"));
    // The link leads to a folder outside the tree. A removal that followed it would delete
    // keep.txt.
    ASSERT_TRUE(QFile::link(outside.path(), folder + QStringLiteral("/link")));
    platform::Error error;
    EXPECT_TRUE(ZVPortability::zvRemoveItemAtPath(folder, &error));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("keep.txt"))));
    // The folder is already gone, so a second removal fails and reports the path in the error.
    EXPECT_FALSE(ZVPortability::zvRemoveItemAtPath(folder, &error));
    EXPECT_EQ(error.filePath(), folder);
}

}  // namespace
