// Layer identifiers name files: only "root" and UUID strings are accepted, from a
// document or from a caller, and a package with hostile identifiers (or links under
// its file names) never writes or deletes anything outside itself. A document whose
// tree is not a tree (loops, a layer twice) reads without the repeated references.

#include <tests/support/Files.h>
#include <tests/support/ImageTestSupport.h>
#include <tests/support/Pixels.h>
#include <tests/support/ToolRun.h>
#include "LayeredTestSupport.h"

#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Layered/ZVLayeredBitmapImageRep.h>
#include <ZVGraphicsKit/Layered/ZVLayeredBitmapLayer.h>

#include <ZVFoundation/Additions/NSString+ZVAdditions.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>

#include <Platform/Core/SystemLog.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace layeredtest;
using namespace tftest;
using platform::Rect;
using platform::Size;

namespace {

// Identifiers that would name files outside the package (or odd files inside it).
QStringList hostileIdentifiers(const QString& outside)
{
    // With a 36-character UUID string, the last four entries keep that length, so a length check
    // alone would let them pass: "../" replaces the first three characters, the braces replace the
    // first and last (1 + 34 + 1), and the newline or slash replaces the last one (35 + 1).
    const QString uuid = ZVAdditions::stringWithUUID();
    return {
        QStringLiteral("../x"),
        QStringLiteral("../../x"),
        QStringLiteral("root/../../x"),
        outside + QStringLiteral("/abs"),
        QStringLiteral("a/b"),
        QStringLiteral("..\\x"),
        QStringLiteral(".."),
        QString(),
        QStringLiteral("ROOT"),
        uuid + QStringLiteral("/../../x"),
        QStringLiteral("../") + uuid.mid(3),
        QStringLiteral("{") + uuid.mid(1, 34) + QStringLiteral("}"),
        uuid.left(35) + QStringLiteral("\n"),
        uuid.left(35) + QStringLiteral("/"),
    };
}

// Gives the tests a known package to tamper with. savePackage writes it and drops the cache,
// rewriteLayers changes one spot of the stored document, and exercise then runs the reading,
// writing and removing calls on whatever tree was loaded. Tests that look for stray writes plant
// decoys or links first, take a snapshot without the package folder, call exercise and compare.
// The snapshot has to come after the planting, or the planted files themselves would count as a
// change.
class ZVLayeredBitmapIdentifierTest : public PackageTest {
protected:
    // The package sits one folder below the test's root, so that "../x" resolves to pkg/x and
    // "../../x" to x. Both stay inside the test's private folder, where snapshot sees them.
    QString packagePath() const { return path(QStringLiteral("pkg/Art.zvlayered")); }
    QString layersPath() const { return packagePath() + QStringLiteral("/Layers.xml"); }

    // A saved package: root (20 × 20) with the sublayers A and B, both with content,
    // B holding C.
    struct Saved {
        QString a, b, c;
    };
    Saved savePackage()
    {
        const auto picture = ZVImage::initByReferencingFile(packagePath());
        EXPECT_TRUE(picture);
        const auto rep = packageRep(*picture);
        const auto root = rep->rootLayer();
        root->setSize(Size(20, 20));
        auto a = addLayer(*root, Rect(0, 0, 20, 20), solid(20, 20, qRgb(255, 0, 0)).get());
        auto b = addLayer(*root, Rect(10, 0, 10, 20), solid(10, 20, qRgb(0, 0, 255)).get());
        // C's extent starts at x 10 just as B's does, because extents share one coordinate space
        // and don't count from the parent. C thus covers x 10 to 14 of the whole picture, which
        // the pixel checks rely on.
        auto c = addLayer(*b, Rect(10, 0, 5, 5), solid(5, 5, qRgb(0, 255, 0)).get());
        rep->rootLayerChanged();
        EXPECT_TRUE(rep->save());
        // Without this the next initByReferencingFile for the same path could get the
        // representation just saved, and not the document a test has rewritten on disk.
        ZVImageRep::clearImageRepCache();
        return {a->uuid(), b->uuid(), c->uuid()};
    }

    // Replaces one exact text of "Layers.xml".
    void rewriteLayers(const QByteArray& from, const QByteArray& to)
    {
        QByteArray xml = readFile(layersPath());
        // replace() changes every occurrence, so the count of exactly one makes sure that a single
        // layer is altered, and that a change in the archive's format shows up as a failure here.
        ASSERT_EQ(xml.count(from), 1) << from.toStdString();
        xml.replace(from, to);
        ASSERT_TRUE(writeFile(layersPath(), xml));
    }
    static QByteArray stringAttribute(const QString& text)
    {
        // Uses the archiver's own escaping, so that a searched identifier matches its stored form
        // and a hostile one, such as the one ending in a newline, is written the way the archiver
        // would write it.
        return "zva:string=\"" + ZVXMLArchiver::percentEscapedString(text) + "\"";
    }

    // Files where the hostile identifiers would point, so that a removal shows too.
    void plantDecoys(const QString& outside)
    {
        // The names come from adding a layer's two file endings, ".png" and "--composite.png", to
        // where an identifier leads. From inside pkg/Art.zvlayered, "../x" gives pkg/x.png and
        // "../../x" gives x.png, while the absolute identifier gives abs.png in the outside
        // folder.
        for (const QString& file : {path(QStringLiteral("pkg/x.png")), path(QStringLiteral("pkg/x--composite.png")),
                                    path(QStringLiteral("x.png")), path(QStringLiteral("x--composite.png")),
                                    outside + QStringLiteral("/abs.png"), outside + QStringLiteral("/abs--composite.png")})
            ASSERT_TRUE(writeFile(file, "decoy"));
    }

    // Everything a package can do to its files, on every layer of its tree.
    static void exercise(ZVImage& picture)
    {
        const auto rep = packageRep(picture);
        picture.CGImage();
        rep->save();
        std::vector<std::shared_ptr<ZVLayeredBitmapLayer>> layers{rep->rootLayer()};
        // Walks the tree breadth first while the list grows: root adds A and B, then B adds C. An
        // index stays valid when push_back reallocates, where an iterator would not. The walk ends
        // only if the loaded tree has no loops.
        for (std::size_t i = 0; i < layers.size(); ++i)
            for (const auto& sublayer : layers[i]->sublayers())
                layers.push_back(sublayer);
        // Results are ignored on purpose, since some calls may be refused depending on the
        // package. The caller judges by comparing snapshots.
        for (const auto& layer : layers) {
            layer->compositeContent();
            layer->writeCompositeWithError();
            layer->updateContentWithImage(solid(4, 4, qRgb(9, 9, 9)).get(), Rect(0, 0, 4, 4));
            layer->updateContentWithImage(nullptr, Rect(0, 0, 4, 4));
        }
        const auto root = rep->rootLayer();
        // Taking index 0 until the list is empty avoids stepping through a list that shrinks. The
        // removed layers stay alive through the vector above, and the save that follows writes a
        // root without sublayers.
        while (!root->sublayers().empty())
            root->removeObjectFromSublayersAtIndex(0);
        rep->save();
    }
};

TEST_F(ZVLayeredBitmapIdentifierTest, OnlyRootAndUUIDStringsAreIdentifiers)
{
    const QString uuid = ZVAdditions::stringWithUUID();
    EXPECT_TRUE(ZVLayeredBitmapLayer::isValidIdentifier(QStringLiteral("root")));
    EXPECT_TRUE(ZVLayeredBitmapLayer::isValidIdentifier(uuid));
    // Case doesn't matter in the hex digits of a UUID, but it does in "root": the hostile list
    // holds "ROOT", which must be refused.
    EXPECT_TRUE(ZVLayeredBitmapLayer::isValidIdentifier(uuid.toLower()));
    EXPECT_TRUE(ZVLayeredBitmapLayer::isValidIdentifier(ZVLayeredBitmapLayer::emptyLayer()->uuid()));
    for (const QString& identifier : hostileIdentifiers(path(QStringLiteral("outside"))))
        EXPECT_FALSE(ZVLayeredBitmapLayer::isValidIdentifier(identifier)) << identifier.toStdString();
}

TEST_F(ZVLayeredBitmapIdentifierTest, AUUIDLayerNamesItsFilesInsideThePackage)
{
    const Saved saved = savePackage();
    const auto picture = ZVImage::initByReferencingFile(packagePath());
    const auto a = packageRep(*picture)->rootLayer()->sublayers()[0];
    EXPECT_EQ(a->contentURL(), QUrl::fromLocalFile(packagePath() + u'/' + saved.a + QStringLiteral(".png")));
    EXPECT_EQ(a->compositeURL(), QUrl::fromLocalFile(packagePath() + u'/' + saved.a + QStringLiteral("--composite.png")));
    // The package's own image is the composite of its root layer, so the fixed identifier "root"
    // takes the place of a UUID in the file name.
    EXPECT_EQ(packageRep(*picture)->imageURL(), QUrl::fromLocalFile(packagePath() + QStringLiteral("/root--composite.png")));
}

// Runs 14 identifiers at three depths, 42 rounds in all, each on a newly saved package. A round
// swaps one stored identifier, loads the package, checks what is left of the tree and then works
// on it.
TEST_F(ZVLayeredBitmapIdentifierTest, HostileIdentifiersFromLayersXmlAreRefusedAndTouchNothingOutside)
{
    const QString outside = path(QStringLiteral("outside"));
    enum class Position { Root, Sublayer, Grandchild };
    for (const Position position : {Position::Root, Position::Sublayer, Position::Grandchild}) {
        for (const QString& hostile : hostileIdentifiers(outside)) {
            SCOPED_TRACE(hostile.toStdString() + " as layer " + std::to_string(int(position)));
            // The last round emptied its package and left decoys beside it, so both go before
            // saving anew. In the first round the folder doesn't exist yet, which
            // removeRecursively counts as success.
            ASSERT_TRUE(QDir(path(QStringLiteral("pkg"))).removeRecursively());
            const Saved saved = savePackage();
            const QString replaced = position == Position::Root       ? QStringLiteral("root")
                                     : position == Position::Sublayer ? saved.b
                                                                      : saved.c;
            rewriteLayers(stringAttribute(replaced), stringAttribute(hostile));
            plantDecoys(outside);
            const auto before = snapshot(root(), QStringLiteral("pkg/Art.zvlayered"));

            QStringList log;
            // The sink holds a reference to the local log, so it is reset straight after loading,
            // before any assertion can leave the test and end the log's lifetime.
            platform::setSystemLogSink([&log](const QString& line) { log << line; });
            const auto picture = ZVImage::initByReferencingFile(packagePath());
            platform::setSystemLogSink({});
            ASSERT_TRUE(picture);
            EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("Refusing layer with identifier"))) << log.join(u'\n').toStdString();

            // The refused layer is left out with everything below it.
            const auto rootLayer = packageRep(*picture)->rootLayer();
            // With the root itself refused, the picture still loads, but on an empty root named
            // "root" that has neither sublayers nor a size.
            if (position == Position::Root) {
                EXPECT_EQ(rootLayer->uuid(), QStringLiteral("root"));
                EXPECT_TRUE(rootLayer->sublayers().empty());
                EXPECT_EQ(picture->size(), Size());
            } else {
                // Refusing B takes C with it and leaves A, hence 1. Refusing C leaves A and B,
                // hence 2, with B now empty. The root is untouched in both cases, so the picture
                // keeps its 20 × 20 size.
                ASSERT_EQ(rootLayer->sublayers().size(), position == Position::Sublayer ? 1u : 2u);
                EXPECT_EQ(rootLayer->sublayers()[0]->uuid(), saved.a);
                if (position == Position::Grandchild) {
                    EXPECT_TRUE(rootLayer->sublayers()[1]->sublayers().empty());
                }
                EXPECT_EQ(picture->size(), Size(20, 20));
            }

            // Has to follow the checks on the tree, because it removes the root's sublayers.
            exercise(*picture);
            EXPECT_EQ(snapshot(root(), QStringLiteral("pkg/Art.zvlayered")), before);
            // The next round saves to the same path and must not meet this round's representation.
            ZVImageRep::clearImageRepCache();
        }
    }
}

TEST_F(ZVLayeredBitmapIdentifierTest, ACallersHostileIdentifierNamesNoFile)
{
    const QString outside = path(QStringLiteral("outside"));
    savePackage();
    plantDecoys(outside);
    const auto before = snapshot(root(), QStringLiteral("pkg/Art.zvlayered"));
    const auto picture = ZVImage::initByReferencingFile(packagePath());
    const auto rootLayer = packageRep(*picture)->rootLayer();
    for (const QString& hostile : hostileIdentifiers(outside)) {
        SCOPED_TRACE(hostile.toStdString());
        // The list's QString() is null, and it is passed on here as an empty string that is not
        // null.
        auto layer = ZVLayeredBitmapLayer::initWithUUID(hostile.isNull() ? QStringLiteral("") : hostile);
        layer->setSize(Size(4, 4));
        // The layer joins a package first, since a layer there with a valid identifier does have
        // file URLs. The empty URLs below therefore come from the identifier and not from a
        // missing package.
        rootLayer->addSublayer(layer);
        EXPECT_TRUE(layer->contentURL().isEmpty());
        EXPECT_TRUE(layer->compositeURL().isEmpty());
        EXPECT_FALSE(layer->hasContent());
        platform::Error error;
        EXPECT_FALSE(layer->updateContentWithImage(solid(4, 4, qRgb(9, 9, 9)).get(), Rect(0, 0, 4, 4), &error));
        EXPECT_EQ(error.code(), ZVFileIOErrorWriteData);
        EXPECT_FALSE(layer->updateContentWithImage(nullptr, Rect(0, 0, 4, 4)));
        EXPECT_FALSE(layer->writeCompositeWithError());
        // New sublayers go to the end, after A and B, so the last index is the layer just added
        // and the next identifier starts from the same two sublayers.
        rootLayer->removeObjectFromSublayersAtIndex(rootLayer->sublayers().size() - 1);
    }
    EXPECT_EQ(snapshot(root(), QStringLiteral("pkg/Art.zvlayered")), before);
}

TEST_F(ZVLayeredBitmapIdentifierTest, LinksUnderLayerFileNamesAreNeitherReadNorWrittenThrough)
{
    const QString outside = path(QStringLiteral("outside"));
    const Saved saved = savePackage();
    // A picture outside, which a followed link would show or overwrite.
    ASSERT_TRUE(writeFile(outside + QStringLiteral("/victim.png"), imagetest::encode(imagetest::quadrants(20, 20), "png", 72)));
    // Covers three kinds of file: a layer's content, a sublayer's composite and the composite that
    // serves as the package's image.
    for (const QString& name : {saved.a + QStringLiteral(".png"), saved.b + QStringLiteral("--composite.png"),
                                QStringLiteral("root--composite.png")}) {
        // QFile::link doesn't replace an existing file, so a saved one has to go first. The result
        // isn't checked, as the link's own assertion fails if something is still in the way.
        QFile::remove(packagePath() + u'/' + name);
        ASSERT_TRUE(QFile::link(outside + QStringLiteral("/victim.png"), packagePath() + u'/' + name));
    }
    // Taken with the links in place. It holds the digest of victim.png, so a write through any of
    // the links would change the record.
    const auto before = snapshot(root(), QStringLiteral("pkg/Art.zvlayered"));

    const auto picture = ZVImage::initByReferencingFile(packagePath());
    const auto rootLayer = packageRep(*picture)->rootLayer();
    const auto a = rootLayer->sublayers()[0];
    // The link leads to a readable picture, so a layer that followed it would report content here.
    EXPECT_FALSE(a->hasContent());
    EXPECT_FALSE(a->content());
    EXPECT_FALSE(rootLayer->hasCompositeContent());
    // The package's picture is composited anew: B's blue over nothing where A was.
    EXPECT_EQ(pixelOf(picture->CGImage(), 5, 5), 0u);
    // x 15 lies in B, which spans 10 to 19, and just past C, which ends at 14, so B's blue shows
    // alone. The point at x 5 was covered by A only and is now transparent.
    EXPECT_EQ(pixelOf(picture->CGImage(), 15, 15), qRgb(0, 0, 255));

    exercise(*picture);
    EXPECT_EQ(snapshot(root(), QStringLiteral("pkg/Art.zvlayered")), before);
    // isSymLink is false for a plain file and for a missing one, so this holds whether the link
    // was replaced or removed.
    EXPECT_FALSE(QFileInfo(packagePath() + QStringLiteral("/root--composite.png")).isSymLink());
}

TEST_F(ZVLayeredBitmapIdentifierTest, ALayerMetTwiceIsLeftOutWhereItOccursAgain)
{
    // The sublayer array of the innermost layer C (oid 4) refers to a layer read
    // before: the tree reads as it was saved, without that reference.
    struct Case {
        const char* name;
        // The archive numbers the layers 1 for the root, 2 for A, 3 for B and 4 for C. Each
        // reference thus names a layer that has already been met when C's array is read.
        const char* members;
    } cases[] = {
        {"loop to the root", "<zv:object-ref zva:oid=\"1\"/>"},
        {"loop to the parent", "<zv:object-ref zva:oid=\"3\"/>"},
        {"loop to itself", "<zv:object-ref zva:oid=\"4\"/>"},
        {"a layer twice", "<zv:object-ref zva:oid=\"2\"/>"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(QDir(path(QStringLiteral("pkg"))).removeRecursively());
        const Saved saved = savePackage();
        // C's empty array is the one followed by its link to B.
        const QByteArray tail = "</sublayers><superlayer><zv:object-ref zva:oid=\"3\"/>";
        // A has an empty array too, but the superlayer after it is the root, oid 1. Including the
        // link to oid 3 in the searched text gives the single match that rewriteLayers demands.
        rewriteLayers("<sublayers><zv:array/>" + tail, QByteArray("<sublayers><zv:array>") + row.members + "</zv:array>" + tail);
        const auto picture = ZVImage::initByReferencingFile(packagePath());
        ASSERT_TRUE(picture);
        const auto rootLayer = packageRep(*picture)->rootLayer();
        ASSERT_EQ(rootLayer->sublayers().size(), 2u);
        const auto a = rootLayer->sublayers()[0];
        const auto b = rootLayer->sublayers()[1];
        EXPECT_EQ(a->uuid(), saved.a);
        // Matters most when A is listed a second time below C: its first place in the tree must
        // decide its superlayer.
        EXPECT_EQ(a->superlayer(), rootLayer);
        ASSERT_EQ(b->sublayers().size(), 1u);
        const auto c = b->sublayers()[0];
        EXPECT_EQ(c->uuid(), saved.c);
        EXPECT_TRUE(c->sublayers().empty());
        // Everything that walks the tree ends.
        EXPECT_EQ(b->compositeExtent(), Rect(10, 0, 10, 20));
        // Writing C's content has to reach the root through B, and the new colour at (12, 2),
        // inside C's 5 × 5 extent, shows that the package's picture was composited with it.
        EXPECT_TRUE(c->updateContentWithImage(solid(5, 5, qRgb(1, 1, 1)).get(), Rect(10, 0, 5, 5)));
        EXPECT_EQ(pixelOf(picture->CGImage(), 12, 2), qRgb(1, 1, 1));
        ZVImageRep::clearImageRepCache();
    }
}

TEST_F(ZVLayeredBitmapIdentifierTest, StoredSuperlayersCannotMakeALoop)
{
    // The root claims the innermost layer as its superlayer: the links come from the
    // tree, so making the innermost layer dirty still ends at the root.
    const Saved saved = savePackage();
    // The root is the one layer stored without a superlayer, which makes this text unique. If the
    // stored link were followed, going up from C would run C, B, root and back to C without end.
    rewriteLayers("<superlayer/></bitmap-layer>", "<superlayer><zv:object-ref zva:oid=\"4\"/></superlayer></bitmap-layer>");
    const auto picture = ZVImage::initByReferencingFile(packagePath());
    const auto rootLayer = packageRep(*picture)->rootLayer();
    // The stored link is not taken over: the root was reached as no layer's sublayer, so it has no
    // superlayer.
    EXPECT_FALSE(rootLayer->superlayer());
    const auto b = rootLayer->sublayers()[1];
    const auto c = b->sublayers()[0];
    EXPECT_EQ(c->uuid(), saved.c);
    EXPECT_EQ(c->superlayer(), b);
    // Makes sure that the composite is there before the change. Otherwise its absence afterwards
    // would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(packagePath() + QStringLiteral("/root--composite.png")));
    EXPECT_TRUE(c->updateContentWithImage(solid(5, 5, qRgb(1, 1, 1)).get(), Rect(10, 0, 5, 5)));
    // The file is gone only if the change in C travelled past B to the root, so this checks that
    // the walk up arrives as well as that it ends.
    EXPECT_FALSE(QFileInfo::exists(packagePath() + QStringLiteral("/root--composite.png")));
}

}  // namespace
