/*
 * Checks replacing a file or folder through a temporary sibling: begin() gives a path to fill,
 * then commit() swaps it into place or discard() drops it. A parameterised test runs both endings
 * over the combinations of old and new kinds, and separate tests cover abandonment, permissions,
 * symbolic links, hard links and refusals. The tests read the contents back and, in most cases,
 * list the surrounding folder, so a forgotten temporary is noticed as well as a wrong result.
 */
#include <Platform/Core/SafeReplacement.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::SafeReplacement;

// Returns void because the fatal ASSERT macros need it. A failure here leaves only this helper,
// not the calling test, which goes on and fails at its own checks.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The marker text keeps a file that cannot be opened apart from one that is empty, and shows up
// readably in a failed comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every name in the folder, hidden ones too, so a left-over sibling shows.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The new version of a package: a folder with a file and a subfolder.
void writePackage(const QString& folder, const QByteArray& index)
{
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("Images")));
    writeFile(folder + QStringLiteral("/index.xml"), index);
    writeFile(folder + QStringLiteral("/Images/a.png"), "png");
}

// One row of the table below: the kind of the new version and what stands at the destination
// beforehand. oldIsFolder is read only when destinationExists is true. The name becomes part of
// the test's name.
struct Case {
    const char* name;
    SafeReplacement::Kind kind;
    bool destinationExists;
    bool oldIsFolder;
};

class SafeReplacementCases : public testing::TestWithParam<Case> {};

// Runs each row twice, in a new folder each time, so the discard run cannot influence the commit
// run.
TEST_P(SafeReplacementCases, CommitReplacesAndDiscardKeepsTheOldCopy)
{
    const Case c = GetParam();
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "discard");
        QTemporaryDir dir;
        const QString destination = dir.filePath(QStringLiteral("Book"));
        if (c.destinationExists) {
            if (c.oldIsFolder)
                writePackage(destination, "old");
            else
                writeFile(destination, "old");
        }

        platform::Error error;
        auto replacement = SafeReplacement::begin(destination, c.kind, &error);
        ASSERT_TRUE(replacement) << error.localizedDescription().toStdString();
        // The temporary has to sit in the destination's own folder. A rename works only within one
        // file system, and a sibling is the place that normally ensures it.
        EXPECT_EQ(QFileInfo(replacement->path()).absolutePath(), dir.path());
        // For a folder, begin() has already created the directory, so the caller fills it rather
        // than making it.
        EXPECT_EQ(QFileInfo(replacement->path()).isDir(), c.kind == SafeReplacement::Kind::Folder);
        if (c.kind == SafeReplacement::Kind::Folder)
            writePackage(replacement->path(), "new");
        else
            writeFile(replacement->path(), "new");

        if (commit) {
            ASSERT_TRUE(replacement->commit(&error)) << error.localizedDescription().toStdString();
            // For a package the index file stands for the whole folder. Reading it also proves
            // that a folder took the place of an old file in the FileBecomesFolder row.
            const QString newBytes = c.kind == SafeReplacement::Kind::Folder ? destination + QStringLiteral("/index.xml") : destination;
            EXPECT_EQ(readFile(newBytes), "new");
        } else {
            replacement->discard();
            // Discarding must restore nothing and lose nothing: the old copy still reads "old", or
            // the destination still does not exist if there was none.
            if (c.destinationExists)
                EXPECT_EQ(readFile(c.oldIsFolder ? destination + QStringLiteral("/index.xml") : destination), "old");
            else
                EXPECT_FALSE(QFileInfo::exists(destination));
        }
        // Nothing is left beside the destination, whatever happened.
        EXPECT_EQ(entries(dir.path()), (commit || c.destinationExists) ? QStringList{QStringLiteral("Book")} : QStringList{});
    }
}

// The last two rows change the kind, which a plain rename over the destination cannot do: the
// system refuses to rename a folder onto a file or a file onto a folder.
INSTANTIATE_TEST_SUITE_P(Kinds, SafeReplacementCases,
                         testing::Values(Case{"NewFile", SafeReplacement::Kind::File, false, false},
                                         Case{"ReplacedFile", SafeReplacement::Kind::File, true, false},
                                         Case{"NewFolder", SafeReplacement::Kind::Folder, false, false},
                                         Case{"ReplacedFolder", SafeReplacement::Kind::Folder, true, true},
                                         Case{"FileBecomesFolder", SafeReplacement::Kind::Folder, true, false},
                                         Case{"FolderBecomesFile", SafeReplacement::Kind::File, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Neither commit() nor discard() is called, so the cleanup has to come from the destructor when
// the scope ends.
TEST(SafeReplacement, AnAbandonedReplacementLeavesNothing)
{
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("page.png"));
    writeFile(destination, "old");
    {
        auto replacement = SafeReplacement::begin(destination, SafeReplacement::Kind::File);
        ASSERT_TRUE(replacement);
        writeFile(replacement->path(), "half");
        // Both objects are destroyed at the closing brace, this one first. Ownership of the
        // temporary has moved here, so the half-written file must go with it.
        SafeReplacement moved = std::move(*replacement);  // the moved-from one owns nothing
    }
    EXPECT_EQ(readFile(destination), "old");
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("page.png")});
}

TEST(SafeReplacement, KeepsPermissionsAndLinks)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.toonfold"));
    const QString link = dir.filePath(QStringLiteral("link.toonfold"));
    writeFile(target, "old");
    // 0640 is chosen because a newly created file would rarely get it by default, so finding it
    // afterwards shows that the mode was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(target, link));

    auto replacement = SafeReplacement::begin(link, SafeReplacement::Kind::File);
    ASSERT_TRUE(replacement);
    // The link is resolved at the start, so the swap happens at the real file and not at the
    // link's own path.
    EXPECT_EQ(replacement->destination(), target);
    writeFile(replacement->path(), "new");
    ASSERT_TRUE(replacement->commit());

    // A rename onto the link's path would have left a regular file here and the target unchanged.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(link), "new");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    // The mask drops the file type bits from st_mode and keeps the permission bits with setuid,
    // setgid and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A new version that links files of the copy it replaces (an unchanged save) keeps them
// whole through the swap and the removal of the old copy; a file of the same name that
// was written anew, and one linked from elsewhere, are the new version's own.
TEST(SafeReplacement, LinksToTheReplacedCopySurviveTheSwap)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("comic.toonfold"));
    writePackage(package, "old index");
    writeFile(dir.filePath(QStringLiteral("elsewhere.png")), "other");

    auto replacement = SafeReplacement::begin(package, SafeReplacement::Kind::Folder);
    ASSERT_TRUE(replacement);
    const QString fresh = replacement->path();
    ASSERT_TRUE(QDir(fresh).mkpath(QStringLiteral("Images")));
    // A hard link, so the image now has two names and a link count of 2: one in the old package
    // and one in the new version.
    ASSERT_EQ(::link(QFile::encodeName(package + QStringLiteral("/Images/a.png")).constData(),
                     QFile::encodeName(fresh + QStringLiteral("/Images/a.png")).constData()), 0);
    // Linked from outside the package under a name the old copy lacks, so it must not be mistaken
    // for a file shared with the old copy.
    ASSERT_EQ(::link(QFile::encodeName(dir.filePath(QStringLiteral("elsewhere.png"))).constData(),
                     QFile::encodeName(fresh + QStringLiteral("/Images/b.png")).constData()), 0);
    writeFile(fresh + QStringLiteral("/index.xml"), "new index");
    ASSERT_TRUE(replacement->commit());

    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("comic.toonfold"), QStringLiteral("elsewhere.png")}));
    EXPECT_EQ(readFile(package + QStringLiteral("/index.xml")), "new index");
    EXPECT_EQ(readFile(package + QStringLiteral("/Images/a.png")), "png");
    EXPECT_EQ(readFile(package + QStringLiteral("/Images/b.png")), "other");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(package + QStringLiteral("/Images/a.png")).constData(), &info), 0);
    // The count falls from 2 to 1 once the old package is removed. A value of 2 would mean that a
    // copy of the old folder survived somewhere.
    EXPECT_EQ(info.st_nlink, 1u) << "the old copy's link is gone with it";
}

TEST(SafeReplacement, RefusesWhatCannotBeWritten)
{
    QTemporaryDir dir;
    platform::Error error;
    // The parent folder does not exist, so no sibling can be created. The error names the
    // destination asked for, not a temporary path.
    EXPECT_FALSE(SafeReplacement::begin(dir.filePath(QStringLiteral("missing/Book")), SafeReplacement::Kind::Folder, &error));
    EXPECT_EQ(error.domain(), platform::NSPOSIXErrorDomain);
    EXPECT_EQ(error.code(), ENOENT);
    EXPECT_EQ(error.filePath(), dir.filePath(QStringLiteral("missing/Book")));

    EXPECT_FALSE(SafeReplacement::begin(QString(), SafeReplacement::Kind::File, &error));
    EXPECT_EQ(error.code(), EINVAL);

    if (::geteuid() != 0) {  // root writes anywhere
        const QString locked = dir.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkdir(locked));
        writeFile(locked + QStringLiteral("/Book"), "old");
        // Mode 0555 takes write permission from the folder, not from the file inside. Creating a
        // sibling needs the folder's permission, hence EACCES. The mode is put back at the end so
        // that the temporary directory can be deleted.
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
        EXPECT_FALSE(SafeReplacement::begin(locked + QStringLiteral("/Book"), SafeReplacement::Kind::File, &error));
        EXPECT_EQ(error.code(), EACCES);
        EXPECT_EQ(readFile(locked + QStringLiteral("/Book")), "old");
        EXPECT_EQ(entries(locked), QStringList{QStringLiteral("Book")});
        ::chmod(QFile::encodeName(locked).constData(), 0755);
    }
}

}  // namespace
