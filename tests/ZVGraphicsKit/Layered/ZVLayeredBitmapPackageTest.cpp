// The layered-bitmap package: folder layout, "Layers.xml" and the layer PNGs on disk,
// reading the tree back, compositing with blend modes, opacity and hidden layers at
// 72 and 144 dpi, the composite cache, editing and its failures.

#include <tests/support/Files.h>
#include <tests/support/ImageTestSupport.h>
#include <tests/support/Pixels.h>
#include <tests/support/ToolRun.h>
#include "LayeredTestSupport.h"

#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Layered/ZVLayeredBitmapImageRep.h>
#include <ZVGraphicsKit/Layered/ZVLayeredBitmapLayer.h>

#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <QDir>
#include <QFileInfo>

using namespace layeredtest;
using namespace tftest;
using platform::Rect;
using platform::Size;

namespace {

// The tests share one way in: package() makes a picture by reference, rootOf() reaches its layer
// tree through the package rep, and the layers are edited directly. After building a tree, tests
// that go on to draw or save mostly call rootLayerChanged() on the rep, once sizes and sublayers
// are in place.
class ZVLayeredBitmapPackageTest : public PackageTest {
protected:
    // A picture by reference to a package inside the test's folder.
    std::shared_ptr<ZVImage> package(const QString& name = QStringLiteral("Art.zvlayered"))
    {
        // Making the reference has a side effect: the package folder, with its parent folders,
        // exists on disk afterwards. A null result fails the test here but is still returned, so
        // callers must not assume the pointer is set.
        auto picture = ZVImage::initByReferencingFile(path(name));
        EXPECT_TRUE(picture) << name.toStdString();
        return picture;
    }
    std::shared_ptr<ZVLayeredBitmapLayer> rootOf(const ZVImage& picture) { return packageRep(picture)->rootLayer(); }
    QString packageFile(const QString& name) const { return path(QStringLiteral("Art.zvlayered/") + name); }

    // A 10 × 10 root with one layer of the colour over all of it.
    std::shared_ptr<ZVLayeredBitmapLayer> oneLayer(const ZVImage& picture, QRgb color)
    {
        // The root is sized before the layer goes in, and the rep is told last, so that it sees
        // the finished tree.
        const auto root = rootOf(picture);
        root->setSize(Size(10, 10));
        auto layer = addLayer(*root, Rect(0, 0, 10, 10), solid(10, 10, color).get());
        packageRep(picture)->rootLayerChanged();
        return layer;
    }

    // Root (30 × 30) with a child holding a grandchild, and a sibling of the child; every
    // layer has content.
    struct Tree {
        // The pointers share ownership with the tree, so a layer taken out of its parent can still
        // be examined through this struct.
        std::shared_ptr<ZVLayeredBitmapLayer> root, child, grandchild, sibling;
        void writeComposites() const
        {
            // The fatal assertion needs a function that returns void. It leaves only this
            // function, so a test that called it goes on with whatever composites were written
            // before the failure.
            for (const auto& layer : {root, child, grandchild, sibling})
                ASSERT_TRUE(layer->writeCompositeWithError());
        }
    };
    // Rectangles are in the space of the root, not of the parent: the sibling at (20, 20) touches
    // the child's corner and fills the rest of the 30 × 30 root's diagonal. Checks are non-fatal
    // because the function returns a value. rootLayerChanged() is not called, since the tests
    // using the tree look at files and links and not at the picture.
    Tree tree(const ZVImage& picture)
    {
        Tree t;
        t.root = rootOf(picture);
        t.root->setSize(Size(30, 30));
        EXPECT_TRUE(t.root->updateContentWithImage(solid(30, 30, qRgb(1, 2, 3)).get(), Rect(0, 0, 30, 30)));
        t.child = addLayer(*t.root, Rect(0, 0, 20, 20), solid(20, 20, qRgb(4, 5, 6)).get());
        t.grandchild = addLayer(*t.child, Rect(0, 0, 10, 10), solid(10, 10, qRgb(7, 8, 9)).get());
        t.sibling = addLayer(*t.root, Rect(20, 20, 10, 10), solid(10, 10, qRgb(7, 8, 9)).get());
        return t;
    }
};

TEST_F(ZVLayeredBitmapPackageTest, ReferencingAMissingPackageCreatesItsFolderOnly)
{
    // Neither "a" nor "b" exists yet, so this also shows that missing parent folders are made
    // along the way.
    const auto picture = package(QStringLiteral("a/b/Art.zvlayered"));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("a/b/Art.zvlayered"))).isDir());
    EXPECT_TRUE(QDir(path(QStringLiteral("a/b/Art.zvlayered"))).isEmpty());
    // The root's id is a fixed word, unlike those of the other layers. It gives the composite its
    // predictable file name, "root--composite.png", which other tests open directly.
    EXPECT_EQ(rootOf(*picture)->uuid(), QStringLiteral("root"));
    EXPECT_EQ(picture->size(), Size());
    EXPECT_FALSE(picture->isValid());
    // Asking an empty root for its image gives a null image, and the check below shows that the
    // attempt leaves no file behind.
    EXPECT_TRUE(packageRep(*picture)->CGImage().isNull());
    EXPECT_TRUE(QDir(path(QStringLiteral("a/b/Art.zvlayered"))).isEmpty()) << "nothing is written before save";

    ASSERT_TRUE(packageRep(*picture)->save());
    // An empty root has no composite to write.
    EXPECT_EQ(QDir(path(QStringLiteral("a/b/Art.zvlayered"))).entryList(QDir::Files), QStringList{QStringLiteral("Layers.xml")});
}

TEST_F(ZVLayeredBitmapPackageTest, AFolderThatCannotBeMadeGivesNoPicture)
{
    // A plain file stands where a parent folder would be needed, so creating the folder must fail
    // and the reference comes back null.
    ASSERT_TRUE(writeFile(path(QStringLiteral("plain")), "a file"));
    EXPECT_FALSE(ZVImage::initByReferencingFile(path(QStringLiteral("plain/Art.zvlayered"))));
    // A package has to be a folder on disk, so a web address is refused even though its extension
    // matches.
    EXPECT_FALSE(ZVLayeredBitmapImageRep::initByReferencingURL(QUrl(QStringLiteral("https://example.com/Art.zvlayered"))));
}

TEST_F(ZVLayeredBitmapPackageTest, OnlyTheExactExtensionIsAPackage)
{
    // The comparison is case-sensitive and looks at the last extension only: a trailing slash is
    // ignored, ".zvlayered.png" counts as a PNG, and a bare "zvlayered" without a dot has no
    // extension at all.
    struct Case {
        const char* url;
        bool accepted;
    } cases[] = {
        {"file:///x/Art.zvlayered", true},
        {"file:///x/Art.zvlayered/", true},
        {"file:///x/Art.ZVLAYERED", false},
        {"file:///x/Art.zvlayered.png", false},
        {"file:///x/zvlayered", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVLayeredBitmapImageRep::canInitWithURL(QUrl(QString::fromUtf8(c.url))), c.accepted) << c.url;
    EXPECT_TRUE(ZVImage::supportedExtensions().contains(QStringLiteral("zvlayered")));
}

TEST_F(ZVLayeredBitmapPackageTest, SavedPackagePassesThePeerToolsAndReadsBack)
{
    // The name holds characters that XML must escape. It has to come back letter for letter, and
    // the file must still parse.
    const QString red = QStringLiteral("Red layer & <more>");
    QString bottomId, topId, innerId;
    {
        // The inner scope lets go of the picture and its layers before the package is read back;
        // only the three ids outlive it, to find the files and match the layers.
        const auto picture = package();
        const auto root = rootOf(*picture);
        root->setSize(Size(40, 20));
        auto bottom = addLayer(*root, Rect(0, 0, 40, 20), solid(40, 20, qRgb(255, 0, 0)).get());
        bottom->setName(red);
        // The value lies below the 32-bit minimum of -2147483648, so it survives only if the type
        // is held, written and read in 64 bits.
        bottom->setType(-5000000000LL);
        bottom->setLocked(true);
        auto top = addLayer(*root, Rect(20, 0, 20, 20), solid(20, 20, qRgb(0, 0, 255)).get());
        top->setBlendMode(1);
        top->setOpacity(0.25f);
        top->setHidden(true);
        // The inner layer spans 25 to 35 across and 5 to 15 down in the root's space, wholly
        // inside its parent, so it does not enlarge the parent's composite extent checked below.
        auto inner = addLayer(*top, Rect(25, 5, 10, 10), solid(10, 10, qRgb(0, 255, 0)).get());
        bottomId = bottom->uuid();
        topId = top->uuid();
        innerId = inner->uuid();
        packageRep(*picture)->rootLayerChanged();
        ASSERT_TRUE(packageRep(*picture)->save());
    }

    // The files of the package, with the names the format gives them.
    QStringList expected{QStringLiteral("Layers.xml"), QStringLiteral("root--composite.png"), bottomId + QStringLiteral(".png"),
                         topId + QStringLiteral(".png"), innerId + QStringLiteral(".png")};
    // Ids differ from run to run, so the expected names are sorted to line up with the folder
    // listing. The root has no content of its own and hence no "root.png", and saving leaves no
    // composite files for the sublayers.
    expected.sort();
    EXPECT_EQ(QDir(path(QStringLiteral("Art.zvlayered"))).entryList(QDir::Files, QDir::Name), expected);

    const QByteArray xml = readFile(packageFile(QStringLiteral("Layers.xml")));
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\"?>\n<bitmap-layer ")) << xml.left(200).toStdString();
    EXPECT_FALSE(xml.contains("xmlns:tf")) << "written without a custom prefix";
    // The outside tools are a bonus check: when runInstalledTool gives no result the block is
    // skipped and the test carries on.
    if (const auto xmllint = runInstalledTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), packageFile(QStringLiteral("Layers.xml"))},
                                              {.mergeOutput = true})) {
        EXPECT_EQ(xmllint->exitCode, 0) << xmllint->output.toStdString();
    }
    for (const QString& name : expected) {
        if (!name.endsWith(QStringLiteral(".png")))
            continue;
        if (const auto pngcheck = runInstalledTool(QStringLiteral("pngcheck"), {packageFile(name)}, {.mergeOutput = true})) {
            EXPECT_EQ(pngcheck->exitCode, 0) << name.toStdString() << ": " << pngcheck->output.toStdString();
        }
    }

    // A fresh reference reads the whole tree back.
    ZVImageRep::clearImageRepCache();
    // The cached image reps are cleared just before, so the tree has to come from the files and
    // not from an object still held in memory.
    const auto back = package();
    const auto root = rootOf(*back);
    EXPECT_EQ(back->size(), Size(40, 20));
    EXPECT_EQ(root->uuid(), QStringLiteral("root"));
    EXPECT_FALSE(root->superlayer());
    ASSERT_EQ(root->sublayers().size(), 2u);
    // Sublayers keep the order in which they were added, and that is the drawing order too: index
    // 0 lies at the bottom. A reader that changed the order would change the picture.
    const auto& bottom = root->sublayers()[0];
    const auto& top = root->sublayers()[1];
    EXPECT_EQ(bottom->uuid(), bottomId);
    EXPECT_EQ(bottom->name(), red);
    EXPECT_EQ(bottom->type(), -5000000000LL);
    EXPECT_FALSE(bottom->isLocked()) << "held in memory only";
    // Blend mode, opacity and visibility were not set on this layer, so these are the defaults a
    // round trip must give back.
    EXPECT_EQ(bottom->blendMode(), 0);
    EXPECT_EQ(bottom->opacity(), 1.0f);
    EXPECT_FALSE(bottom->isHidden());
    EXPECT_EQ(bottom->size(), Size(40, 20));
    EXPECT_EQ(bottom->extent(), Rect(0, 0, 40, 20));
    EXPECT_EQ(top->uuid(), topId);
    // A name that was not set returns as a null string, which QString tells apart from an empty
    // one.
    EXPECT_TRUE(top->name().isNull());
    EXPECT_EQ(top->blendMode(), 1);
    // One quarter is exact in binary floating point, so the value can be compared for equality
    // after its trip through text.
    EXPECT_EQ(top->opacity(), 0.25f);
    EXPECT_TRUE(top->isHidden());
    EXPECT_EQ(top->extent(), Rect(20, 0, 20, 20));
    ASSERT_EQ(top->sublayers().size(), 1u);
    const auto& inner = top->sublayers()[0];
    EXPECT_EQ(inner->uuid(), innerId);
    EXPECT_EQ(inner->compositeExtent(), Rect(25, 5, 10, 10));
    EXPECT_EQ(top->compositeExtent(), Rect(20, 0, 20, 20));
    // Every layer is linked to its parent and to the package.
    EXPECT_EQ(inner->superlayer(), top);
    // The tree is linked both ways: parents list their sublayers, and each sublayer points back.
    // The reader has to restore the upward links as well, since dirtying a layer travels along
    // them to the root.
    EXPECT_EQ(top->superlayer(), root);
    EXPECT_EQ(inner->imageRep(), packageRep(*back));
    EXPECT_EQ(inner->storageURL(), QUrl::fromLocalFile(path(QStringLiteral("Art.zvlayered"))));
    EXPECT_TRUE(inner->hasContent());
    EXPECT_EQ(pixelOf(inner->content()->CGImage(), 5, 5), qRgb(0, 255, 0));

    // Drawn as any picture is: the hidden top layer leaves the red bottom layer alone.
    const QImage drawn = imagetest::render(*back, back->size());
    EXPECT_EQ(pixelOf(drawn, 5, 5), qRgb(255, 0, 0));
    // This point lies under both the top layer and its green sublayer. Were the top layer drawn,
    // multiplying would give black there, and at a quarter opacity red would fall from 255 to
    // about 191.
    EXPECT_EQ(pixelOf(drawn, 30, 10), qRgb(255, 0, 0));
}

// One pixel of the package picture where a top layer of colour `top`, drawn with the
// blend mode and opacity, covers the right half of an opaque bottom layer.
struct BlendCase {
    const char* name;
    int blendMode;
    float opacity;
    bool hidden;
    QRgb expected;
};

// Adds the resolution in dpi as the test parameter while keeping the package helpers of the base
// fixture.
class ZVLayeredBitmapBlendTest : public ZVLayeredBitmapPackageTest, public ::testing::WithParamInterface<double> {};

TEST_P(ZVLayeredBitmapBlendTest, SublayersAreCompositedWithTheirBlendModeOpacityAndVisibility)
{
    const double dpi = GetParam();
    // Pixels per unit: 1 at 72 dpi and 2 at 144 dpi. Sizes and sample positions are given in units
    // and scaled by it.
    const double f = dpi / 72;
    const QRgb bottomColor = qRgb(200, 100, 50);
    const QRgb topColor = qRgb(100, 150, 250);
    // Expected colours follow from the two layers channel by channel. For red, 200 and 100:
    // multiply gives 200 × 100 / 255 = 78, screen gives 200 + 100 - 78 = 222, difference gives
    // 100. Half opacity then averages the result with the bottom colour, so multiply becomes (200
    // + 78) / 2 = 139.
    const BlendCase cases[] = {
        {"normal", 0, 1.0f, false, topColor},
        {"normal at half opacity", 0, 0.5f, false, qRgb(150, 125, 150)},
        {"multiply", 1, 1.0f, false, qRgb(78, 59, 49)},
        {"multiply at half opacity", 1, 0.5f, false, qRgb(139, 79, 50)},
        {"screen", 2, 1.0f, false, qRgb(222, 191, 251)},
        {"darken", 4, 1.0f, false, qRgb(100, 100, 50)},
        {"lighten", 5, 1.0f, false, qRgb(200, 150, 250)},
        {"difference", 10, 1.0f, false, qRgb(100, 50, 200)},
        {"hidden", 0, 1.0f, true, bottomColor},
        {"transparent", 0, 0.0f, false, bottomColor},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a package of its own. A composite file that already exists is used as it
        // stands, so a shared folder would hand the first case's picture to the next.
        const QString name = QStringLiteral("Blend %1.zvlayered").arg(QString::fromUtf8(c.name));
        const auto picture = package(name);
        // The resolution decides the pixel size of the composite, so it is set before anything is
        // drawn.
        packageRep(*picture)->setDpiX(dpi);
        const auto root = rootOf(*picture);
        root->setSize(Size(40, 20));
        addLayer(*root, Rect(0, 0, 40, 20), solid(40, 20, bottomColor).get());
        auto top = addLayer(*root, Rect(20, 0, 20, 20), solid(20, 20, topColor).get());
        top->setBlendMode(c.blendMode);
        top->setOpacity(c.opacity);
        top->setHidden(c.hidden);
        packageRep(*picture)->rootLayerChanged();

        const QImage composite = picture->CGImage();
        // At 144 dpi the 40 × 20 root gives 80 × 40 pixels.
        ASSERT_EQ(composite.size(), QSize(int(40 * f), int(20 * f)));
        // Ten units across lies left of the top layer, which starts at 20, so the bottom colour
        // must be untouched in each case. Thirty units across lies in the middle of the top layer
        // and shows the blend. The tolerances of 1 and 2 leave room for rounding in the blend
        // arithmetic.
        EXPECT_TRUE(rgbNear(pixelOf(composite, int(10 * f), int(10 * f)), bottomColor, 1));
        EXPECT_TRUE(rgbNear(pixelOf(composite, int(30 * f), int(10 * f)), c.expected, 2))
            << std::hex << pixelOf(composite, int(30 * f), int(10 * f));
        // The picture came from the root's composite file, written when first asked for.
        const QString file = path(name + QStringLiteral("/root--composite.png"));
        EXPECT_TRUE(rgbNear(pixelOf(file, int(30 * f), int(10 * f)), c.expected, 2));
    }
}

// The suffix turns the parameter into a whole number because GoogleTest accepts only letters,
// digits and underscores in test names; "72.000000" would be refused for its dot.
INSTANTIATE_TEST_SUITE_P(Resolutions, ZVLayeredBitmapBlendTest, ::testing::Values(72.0, 144.0),
                         [](const auto& info) { return std::to_string(int(info.param)) + "dpi"; });

TEST_F(ZVLayeredBitmapPackageTest, CompositeSizeFollowsTheResolution)
{
    // A resolution of 0 stands for "not set" and falls back to 72 dpi, so it gives the same pixels
    // as the first case.
    struct Case {
        double dpi;
        QSize pixels;
    } cases[] = {{72, QSize(100, 50)}, {144, QSize(200, 100)}, {0, QSize(100, 50)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const auto picture = package(QStringLiteral("Res %1.zvlayered").arg(c.dpi));
        packageRep(*picture)->setDpiX(c.dpi);
        const auto root = rootOf(*picture);
        // The root is much larger than the layer on purpose: the composite taken below is the
        // layer's own, and its size must not depend on the root.
        root->setSize(Size(300, 300));
        // The composite extent is the union of the layer's extent and its sublayers'.
        auto layer = addLayer(*root, Rect(10, 10, 60, 50), solid(60, 50, qRgb(9, 9, 9)).get());
        // The sublayer starts where its parent ends. Across, 10 to 70 joined with 70 to 110 gives
        // a width of 100; down, 20 to 40 already lies within 10 to 60, so the height stays 50.
        addLayer(*layer, Rect(70, 20, 40, 20), solid(40, 20, qRgb(9, 9, 9)).get());
        EXPECT_EQ(layer->compositeExtent(), Rect(10, 10, 100, 50));
        EXPECT_EQ(layer->dpi(), c.dpi ? float(c.dpi) : 72.0f);
        const auto composite = layer->compositeContent();
        ASSERT_TRUE(composite);
        EXPECT_EQ(composite->CGImage().size(), c.pixels);
    }
}

TEST_F(ZVLayeredBitmapPackageTest, LayersShowUprightAtEveryDepth)
{
    // Quadrants red | green over blue | yellow: the root's own content, a sublayer's
    // and a grandchild's all keep their top-left quadrant at the top-left.
    const auto picture = package();
    const auto root = rootOf(*picture);
    root->setSize(Size(60, 20));
    const auto quadrants = ZVImage::initWithCGImage(imagetest::quadrants(20, 20));
    // The root's content fills only the left third of its 60 × 20 area, leaving the other two
    // thirds to the layers below it in the tree.
    ASSERT_TRUE(root->updateContentWithImage(quadrants.get(), Rect(0, 0, 20, 20)));
    auto child = addLayer(*root, Rect(20, 0, 20, 20), quadrants.get());
    // The grandchild lies outside its parent's own extent, which ends at 40. It shows only because
    // a composite covers the sublayers' extents too.
    addLayer(*child, Rect(40, 0, 20, 20), quadrants.get());
    packageRep(*picture)->rootLayerChanged();

    const QImage composite = picture->CGImage();
    ASSERT_EQ(composite.size(), QSize(60, 20));
    // Each offset is the left edge of one depth: root content, child, grandchild. The quadrants
    // are 10 pixels wide, so samples at 5 and 15 hit their middles, and a picture flipped at one
    // depth would swap its rows there only.
    for (int left : {0, 20, 40}) {
        SCOPED_TRACE(left);
        EXPECT_EQ(pixelOf(composite, left + 5, 5), qRgb(220, 0, 0));
        EXPECT_EQ(pixelOf(composite, left + 15, 5), qRgb(0, 200, 0));
        EXPECT_EQ(pixelOf(composite, left + 5, 15), qRgb(0, 0, 230));
        EXPECT_EQ(pixelOf(composite, left + 15, 15), qRgb(240, 240, 0));
    }
}

TEST_F(ZVLayeredBitmapPackageTest, LayersWithoutPositiveSizeOrContentAreLeftOut)
{
    const auto picture = package();
    const auto root = rootOf(*picture);
    root->setSize(Size(20, 10));
    addLayer(*root, Rect(0, 0, 20, 10), solid(20, 10, qRgb(0, 0, 255)).get());
    auto sizeless = addLayer(*root, Rect(0, 0, 10, 10), solid(10, 10, qRgb(255, 0, 0)).get());
    // The size is changed after the content was stored, so the layer still has a picture but no
    // height to draw it in.
    sizeless->setSize(Size(10, 0));
    // A content file that holds no picture leaves the layer's own pixels out.
    auto damaged = addLayer(*root, Rect(10, 0, 10, 10), solid(10, 10, qRgb(255, 0, 0)).get());
    // The file exists but cannot be decoded, so content() gives null while the layer itself stays
    // in the tree with its full extent.
    ASSERT_TRUE(writeFile(damaged->contentURL().toLocalFile(), "not a picture"));
    EXPECT_FALSE(damaged->content());
    EXPECT_FALSE(sizeless->compositeContent());
    packageRep(*picture)->rootLayerChanged();

    const QImage composite = picture->CGImage();
    // Both unusable layers are red and lie over the blue one, the sizeless on the left half and
    // the damaged on the right. Blue at both points means neither was drawn and neither stopped
    // the rest from being drawn.
    EXPECT_EQ(pixelOf(composite, 5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(pixelOf(composite, 15, 5), qRgb(0, 0, 255));
}

TEST_F(ZVLayeredBitmapPackageTest, HiddenRootShowsOnlyAnExistingCompositeFile)
{
    const auto picture = package();
    const auto root = rootOf(*picture);
    oneLayer(*picture, qRgb(0, 128, 0));
    // Saving while the root is still visible puts its composite on disk, which the first half of
    // the test depends on.
    ASSERT_TRUE(packageRep(*picture)->save());

    // Hiding does not drop the composite file by itself. The root refuses to make a new composite,
    // yet after the purge the picture is still read from the old file.
    root->setHidden(true);
    EXPECT_FALSE(root->compositeContent());
    picture->purge();
    EXPECT_EQ(pixelOf(packageRep(*picture)->CGImage(), 5, 5), qRgb(0, 128, 0));

    // Dirtying the root drops the file, and a hidden root cannot make another, so the picture is
    // null from here on. Writing the root still reports success, as leaving out a hidden composite
    // is no failure.
    root->dirtyLayer();
    picture->purge();
    EXPECT_FALSE(root->hasCompositeContent());
    EXPECT_TRUE(packageRep(*picture)->CGImage().isNull());
    EXPECT_TRUE(packageRep(*picture)->writeRootLayerWithError());
    EXPECT_FALSE(root->hasCompositeContent()) << "a hidden root has nothing to write";
}

TEST_F(ZVLayeredBitmapPackageTest, EditsDropTheCompositeFilesUpToTheRoot)
{
    const auto picture = package();
    const Tree layers = tree(*picture);
    // The names are references into `layers`, which therefore has to live as long as they are
    // used.
    const auto& [root, child, grandchild, sibling] = layers;

    // Without a picture and without a content file: NO, and still dirty up the tree.
    layers.writeComposites();
    // The content file is deleted behind the layer's back, so that the update below finds nothing
    // to remove and must return false. The new extent is taken over all the same.
    ASSERT_TRUE(QFile::remove(grandchild->contentURL().toLocalFile()));
    EXPECT_FALSE(grandchild->updateContentWithImage(nullptr, Rect(1, 1, 5, 5)));
    EXPECT_EQ(grandchild->extent(), Rect(1, 1, 5, 5));
    for (const auto& layer : {root, child, grandchild})
        EXPECT_FALSE(layer->hasCompositeContent());
    EXPECT_TRUE(sibling->hasCompositeContent()) << "a layer beside the change keeps its composite";

    // Removing content through the platform's removal.
    layers.writeComposites();
    // Here the content file exists, so passing no picture removes it and counts as success. The
    // composites were written again first, because the previous step had dropped them and the
    // check would otherwise prove nothing.
    EXPECT_TRUE(child->updateContentWithImage(nullptr, Rect(0, 0, 20, 20)));
    EXPECT_FALSE(child->hasContent());
    EXPECT_FALSE(root->hasCompositeContent());

    // Inserting a layer dirties its new parent and the layers above.
    layers.writeComposites();
    // Inserting at 0 moves the grandchild to index 1. Its own composite stays, since the change is
    // above it and not inside its branch.
    child->insertObjectInSublayersAtIndex(ZVLayeredBitmapLayer::emptyLayer(), 0);
    EXPECT_FALSE(child->hasCompositeContent());
    EXPECT_FALSE(root->hasCompositeContent());
    EXPECT_TRUE(grandchild->hasCompositeContent());
    EXPECT_EQ(child->sublayers().size(), 2u);
    EXPECT_EQ(child->sublayers()[1], grandchild);
}

TEST_F(ZVLayeredBitmapPackageTest, ThePictureShowsAnEditAtOnce)
{
    const auto picture = package();
    const auto root = rootOf(*picture);
    const auto layer = oneLayer(*picture, qRgb(0, 0, 255));
    EXPECT_EQ(pixelOf(picture->CGImage(), 5, 5), qRgb(0, 0, 255));

    // Neither rootLayerChanged() nor purge() is called after this update: changing content drops
    // the composites up to the root, and the next request for the image draws and writes a new
    // one.
    ASSERT_TRUE(layer->updateContentWithImage(solid(10, 10, qRgb(255, 255, 0)).get(), Rect(0, 0, 10, 10)));
    EXPECT_EQ(pixelOf(picture->CGImage(), 5, 5), qRgb(255, 255, 0));
    EXPECT_EQ(pixelOf(packageFile(QStringLiteral("root--composite.png")), 5, 5), qRgb(255, 255, 0));
    layer->setHidden(true);
    // The root's composite is dropped explicitly after the layer is hidden. With its only layer
    // hidden and no content of its own, the root then yields a fully transparent pixel.
    root->dirtyLayer();
    EXPECT_EQ(pixelOf(picture->CGImage(), 5, 5), 0u);
}

TEST_F(ZVLayeredBitmapPackageTest, RemovingASublayerRemovesItsFilesAndNotItsParents)
{
    const auto picture = package();
    const Tree layers = tree(*picture);
    layers.writeComposites();
    const auto& [root, child, grandchild, kept] = layers;
    // Both paths are noted while the layers are still in the tree, to be looked up after the
    // removal.
    const QString childFile = child->contentURL().toLocalFile();
    const QString grandchildFile = grandchild->compositeURL().toLocalFile();

    // Taking a layer out of the array only touches nothing else.
    root->removeSublayer(kept);
    // The two ways of removing differ. removeSublayer() only shortens the array: the layer still
    // points to its old parent, its files stay, and the root's composite is not dropped.
    EXPECT_EQ(root->sublayers().size(), 1u);
    EXPECT_EQ(kept->superlayer(), root);
    EXPECT_TRUE(kept->hasContent());
    EXPECT_TRUE(root->hasCompositeContent());

    // With the sibling gone, the child is at index 0. This call cuts the upward link, deletes the
    // files of the whole branch, grandchild included, and drops the root's composite.
    root->removeObjectFromSublayersAtIndex(0);
    EXPECT_TRUE(root->sublayers().empty());
    EXPECT_FALSE(child->superlayer());
    EXPECT_FALSE(QFileInfo::exists(childFile));
    EXPECT_FALSE(QFileInfo::exists(grandchildFile));
    EXPECT_TRUE(root->hasContent()) << "the parent's own content stays";
    EXPECT_FALSE(root->hasCompositeContent());
    EXPECT_TRUE(kept->hasContent());

    // The root has no sublayers left, so index 0 names nothing and index 1 lies past the end of an
    // empty array.
    EXPECT_THROW(root->removeObjectFromSublayersAtIndex(0), std::out_of_range);
    EXPECT_THROW(root->insertObjectInSublayersAtIndex(ZVLayeredBitmapLayer::emptyLayer(), 1), std::out_of_range);
    // The grandchild is still below the child, so adding the child to it would close a circle that
    // a walk up or down the tree could not leave.
    EXPECT_THROW(grandchild->addSublayer(child), std::invalid_argument) << "a loop";
    EXPECT_THROW(root->addSublayer(root), std::invalid_argument);
}

TEST_F(ZVLayeredBitmapPackageTest, SaveWritesOnlyTheTreeWhenTheRootCompositeExists)
{
    const auto picture = package();
    const auto layer = oneLayer(*picture, qRgb(0, 0, 255));
    ASSERT_TRUE(packageRep(*picture)->save());
    EXPECT_EQ(pixelOf(packageFile(QStringLiteral("root--composite.png")), 5, 5), qRgb(0, 0, 255));

    // A composite file that is there is taken as it stands.
    const QByteArray marker = imagetest::encode(QImage(1, 1, QImage::Format_RGB32), "png", 72);
    ASSERT_TRUE(writeFile(packageFile(QStringLiteral("root--composite.png")), marker));
    // Renaming changes the stored tree but not the picture, so it does not drop the composite, and
    // saving only has to write "Layers.xml".
    layer->setName(QStringLiteral("Renamed"));
    ASSERT_TRUE(packageRep(*picture)->save());
    EXPECT_EQ(readFile(packageFile(QStringLiteral("root--composite.png"))), marker);
    EXPECT_TRUE(readFile(packageFile(QStringLiteral("Layers.xml"))).contains("Renamed"));
}

TEST_F(ZVLayeredBitmapPackageTest, FailedWritesReportTheFileAndKeepTheLastGoodCopy)
{
    const auto picture = package();
    const auto rep = packageRep(*picture);
    const auto root = rootOf(*picture);
    const auto layer = oneLayer(*picture, qRgb(0, 0, 255));
    ASSERT_TRUE(rep->save());
    const QByteArray good = readFile(packageFile(QStringLiteral("Layers.xml")));

    // A tree deeper than the format can hold is refused; the saved tree stays.
    auto deepest = root;
    // Each turn nests one empty layer inside the last, giving forty levels below the root. Keeping
    // the deepest one also serves the content check at the end.
    for (int i = 0; i < 40; ++i)
        deepest = addLayer(*deepest, Rect(0, 0, 10, 10));
    platform::Error error;
    EXPECT_FALSE(rep->save(&error));
    EXPECT_EQ(error.domain(), ZVFileIOErrorDomain);
    EXPECT_EQ(error.code(), ZVFileIOErrorWriteData);
    // The error names the file that could not be written, not the package folder, and its earlier
    // bytes must still be there afterwards.
    EXPECT_EQ(error.filePath(), packageFile(QStringLiteral("Layers.xml")));
    EXPECT_EQ(readFile(packageFile(QStringLiteral("Layers.xml"))), good);
    // The error argument is optional: a null pointer must give the same failure without being
    // written through.
    EXPECT_FALSE(rep->writeRootLayerWithError(nullptr));

    // A composite that cannot be written: a folder stands where the file goes.
    ASSERT_TRUE(QDir().mkpath(layer->compositeURL().toLocalFile()));
    platform::Error compositeError;
    EXPECT_FALSE(layer->writeCompositeWithError(&compositeError));
    EXPECT_EQ(compositeError.code(), ZVFileIOErrorWriteData);
    EXPECT_EQ(compositeError.filePath(), layer->compositeURL().toLocalFile());

    // Content that cannot be written: the same, and the layer is dirty all the same.
    ASSERT_TRUE(QDir().mkpath(deepest->contentURL().toLocalFile()));
    platform::Error contentError;
    // A folder bearing the content file's name blocks the write, just as it did for the composite,
    // and the error has to name the content file this time.
    EXPECT_FALSE(deepest->updateContentWithImage(solid(2, 2, 0).get(), Rect(0, 0, 2, 2), &contentError));
    EXPECT_EQ(contentError.code(), ZVFileIOErrorWriteData);
    EXPECT_EQ(contentError.filePath(), deepest->contentURL().toLocalFile());
}

TEST_F(ZVLayeredBitmapPackageTest, CodedRepresentationKeepsItsTreeWithoutTouchingTheFolder)
{
    const auto picture = package();
    const auto root = rootOf(*picture);
    root->setSize(Size(12, 8));
    auto layer = addLayer(*root, Rect(0, 0, 12, 8), solid(12, 8, qRgb(0, 0, 255)).get());
    packageRep(*picture)->rootLayerChanged();

    const QString document = path(QStringLiteral("document.xml"));
    // The picture is cast to the platform's base object because the archiver takes a general
    // value. The prefix and namespace given here have to be given again when decoding.
    ASSERT_TRUE(ZVXMLArchiver::archiveRootObject(platform::Value(std::static_pointer_cast<platform::Object>(picture)),
                                                 document, QStringLiteral("tf"), QStringLiteral("urn:test")));
    // With the folder gone, whatever is decoded can only have come from the document.
    ASSERT_TRUE(QDir(path(QStringLiteral("Art.zvlayered"))).removeRecursively());

    const auto decoded = ZVXMLUnarchiver::unarchiveObjectWithFile(document, QStringLiteral("tf"), QStringLiteral("urn:test"), nullptr)
                             .objectAs<ZVImage>();
    ASSERT_TRUE(decoded);
    const auto rep = packageRep(*decoded);
    ASSERT_TRUE(rep);
    // Decoding must not bring the folder back, unlike making a reference, which creates it at
    // once.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Art.zvlayered"))));
    EXPECT_EQ(rep->pixelSize(), Size(12, 8));
    ASSERT_EQ(rep->rootLayer()->sublayers().size(), 1u);
    const auto back = rep->rootLayer()->sublayers()[0];
    EXPECT_EQ(back->uuid(), layer->uuid());
    // The decoded layer belongs to the decoded rep and tree, not to those of the original picture,
    // which is still alive here.
    EXPECT_EQ(back->imageRep(), rep);
    EXPECT_EQ(back->superlayer(), rep->rootLayer());
}

}  // namespace
