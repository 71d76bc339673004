/*
 * Checks picture handles and picture records by writing them to XML, reading them back and
 * comparing the result with what went in. A handle holds an identifier and the store it belongs
 * to, while a record holds the name, the paths and the flags of one picture. The fixture supplies
 * the store and two folders: paths under `stable` are remembered as original paths, paths under
 * `temporary` are not.
 */
#include "PictureTestSupport.h"

using namespace picturetest;
using platform::Value;

namespace {

using ImageFileTest = PictureTest;

TEST_F(ImageFileTest, HandlesCompareByStoreAndIdentifier)
{
    auto other = std::make_shared<ImageManager>();
    const ImageHandle mine(store, QStringLiteral("A-1"));
    const ImageHandle theirs(other, QStringLiteral("A-1"));
    // The round trip is how a handle without a store comes about here: the identifier survives it,
    // the store does not.
    auto decoded = read(write(Value(std::make_shared<ImageHandle>(store, QStringLiteral("A-1"))))).objectAs<ImageHandle>();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->manager(), nullptr);
    EXPECT_TRUE(decoded->isEqual(mine)) << "a decoded handle has no store yet";
    // Equality is checked from both sides, because the handle without a store may be either
    // operand. The identifier decides then, whereas two different stores make equal identifiers
    // unequal.
    EXPECT_TRUE(mine.isEqual(*decoded));
    EXPECT_FALSE(mine.isEqual(theirs));
    EXPECT_FALSE(mine.isEqual(ImageHandle(store, QStringLiteral("A-2"))));
    EXPECT_FALSE(mine.isEqual(*ImageFile::initWithName(QStringLiteral("A-1"))));
    // Without a store there is nothing to look "A-1" up in, so path, name and picture come back
    // empty.
    EXPECT_TRUE(decoded->path().isNull() && decoded->name().isNull() && !decoded->image());
}

TEST_F(ImageFileTest, RecordsRememberOnlyStableOriginalPaths)
{
    const QString kept = stable.filePath(QStringLiteral("photo.png"));
    auto external = ImageFile::initWithPath(kept);
    EXPECT_FALSE(external->inPackage());
    EXPECT_EQ(external->name(), "photo.png");
    EXPECT_EQ(external->originalPath(), kept);
    auto dropped = ImageFile::initWithPath(temporary.filePath(QStringLiteral("drop.png")));
    EXPECT_EQ(dropped->path(), temporary.filePath(QStringLiteral("drop.png")));
    EXPECT_EQ(dropped->name(), "drop.png");
    EXPECT_TRUE(dropped->originalPath().isEmpty());
    auto packaged = ImageFile::initWithName(QStringLiteral("photo.png"));
    EXPECT_TRUE(packaged->inPackage());
    EXPECT_TRUE(packaged->path().isEmpty());
}

TEST_F(ImageFileTest, RecordsRoundTripAndOlderOnesReadWithTheirDefaults)
{
    auto file = ImageFile::initWithPath(stable.filePath(QStringLiteral("photo.png")));
    file->setIgnoreImageOrientation(true);
    // Setting the flag on a record that has a path makes it a picture of the package that still
    // knows its original path, so both fields end up in the XML.
    file->setInPackage(true);
    const QByteArray first = write(Value(file));
    auto back = read(first).objectAs<ImageFile>();
    ASSERT_TRUE(back);
    // Comparing the second writing byte for byte catches a written field that decoding loses or
    // alters, without naming each one.
    EXPECT_EQ(write(Value(back)), first);
    EXPECT_TRUE(back->inPackage() && back->ignoreImageOrientation());
    EXPECT_EQ(back->originalPath(), file->originalPath());
    EXPECT_FALSE(back->image());

    // Written before "originalPath" and "ignoreImageOrientation" existed.
    QByteArray older = first;
    // The cut runs from the opening tag to the end of the closing one. 28 is the length of
    // "</tf:ignoreImageOrientation>", and 18 below that of "</tf:originalPath>"; renaming a tag
    // means changing its number too.
    older.replace(older.indexOf("<tf:ignoreImageOrientation>"),
                  older.indexOf("</tf:ignoreImageOrientation>") + 28 - older.indexOf("<tf:ignoreImageOrientation>"), "");
    older.replace(older.indexOf("<tf:originalPath>"), older.indexOf("</tf:originalPath>") + 18 - older.indexOf("<tf:originalPath>"), "");
    auto old = read(older).objectAs<ImageFile>();
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->ignoreImageOrientation());
    EXPECT_TRUE(old->originalPath().isNull());
    EXPECT_TRUE(old->path().isNull()) << "a picture of the package has no path of its own";
}

// A picture of the package is written without its path (the working folder of whoever
// had the comic open; the reader joins its own folder and the name), so saving an
// unchanged comic from another working folder writes the same bytes; an external
// picture keeps where it is.
TEST_F(ImageFileTest, OnlyExternalPicturesWriteTheirPath)
{
    auto packaged = ImageFile::initWithName(QStringLiteral("photo.png"));
    packaged->setPath(temporary.filePath(QStringLiteral("one/Images/photo.png")));
    const QByteArray first = write(Value(packaged));
    packaged->setPath(temporary.filePath(QStringLiteral("two/Images/photo.png")));
    EXPECT_EQ(write(Value(packaged)), first);
    EXPECT_FALSE(first.contains("one/Images"));
    auto back = read(first).objectAs<ImageFile>();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->inPackage());
    EXPECT_TRUE(back->path().isNull());

    const QString outside = stable.filePath(QStringLiteral("photo.png"));
    auto external = read(write(Value(ImageFile::initWithPath(outside)))).objectAs<ImageFile>();
    ASSERT_TRUE(external);
    EXPECT_EQ(external->path(), outside);
}

TEST_F(ImageFileTest, ANameThatLeavesItsFolderDropsTheRecord)
{
    // The names climb out at once, start at the root, climb out after going down one folder, and
    // contain an empty path component.
    for (const char* name : {"../photo.png", "/etc/passwd", "Stamps/../../x.png", "a//b.png"}) {
        SCOPED_TRACE(name);
        auto file = ImageFile::initWithName(QString::fromLatin1(name));
        QList<ZVXMLUnarchiver::Warning> warnings;
        EXPECT_TRUE(read(write(Value(file)), &warnings).isNil());
        EXPECT_EQ(warningTypes(warnings), QStringList{"Invalid object"});
    }
    // A plain subfolder is allowed, so the rule cannot simply forbid slashes.
    EXPECT_TRUE(read(write(Value(ImageFile::initWithName(QStringLiteral("Stamps/x.png"))))).objectAs<ImageFile>());
}

}  // namespace
