// The store of merged outlines: a merge answered from it is the merge made afresh, to the
// bit; any difference in the merged paths makes a merge of its own; it stays within its
// bytes; and a copied balloon draws the same pixels without merging.

#include "BalloonTestSupport.h"

#include <ZVDodudKit/Model/Balloons/MergedOutlineStore.h>
#include <ZVDodudKit/Model/Drawing/PlainDrawingContext.h>
#include <ZVGraphicsKit/MergeWarp/ZVBezierPathMerge.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <tests/support/Pixels.h>

#include <Platform/Graphics/BitmapContext.h>

#include <QImage>

#include <cmath>
#include <functional>

using namespace balloontest;
using platform::Point;
using platform::Rect;

namespace {

// Each check pairs an answer from the store with a direct ZVGraphicsKit merge of the same paths,
// and watches a counter handed to the store: if it stands still, the answer was a kept one. The
// store is a single shared object that outlives each test, so the fixture empties it beforehand
// and restores its capacity afterwards. The last test reaches the store through drawn balloons and
// reads Balloon's own merge count instead.
class MergedOutlineStoreTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        modeltest::ModelTest::SetUp();
        // A merge kept from an earlier test would answer the first request here, and the counts
        // that expect exactly one fresh merge would fail.
        MergedOutlineStore::shared().clear();
    }
    void TearDown() override
    {
        // BoundedByBytes leaves the capacity at zero, and with that the store would keep nothing
        // for the tests that follow.
        MergedOutlineStore::shared().setCapacityBytes(MergedOutlineStore::DefaultCapacityBytes);
        modeltest::ModelTest::TearDown();
    }
};

// Same elements, points to the bit, and line attributes.
void expectSamePath(const ZVBezierPath& a, const ZVBezierPath& b)
{
    // The loop indexes both paths by the count of the first, so unequal counts must stop here. The
    // assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.elementCount(), b.elementCount());
    for (std::uint64_t i = 0; i < a.elementCount(); ++i) {
        Point pa[3], pb[3];
        ASSERT_EQ(a.elementAtIndex(i, pa), b.elementAtIndex(i, pb)) << "element " << i;
        for (int k = 0; k < 3; ++k) {
            // Comparing bit patterns tells 0.0 from -0.0, which == on doubles takes as equal.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(pa[k].x), std::bit_cast<std::uint64_t>(pb[k].x)) << i;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(pa[k].y), std::bit_cast<std::uint64_t>(pb[k].y)) << i;
        }
    }
    EXPECT_EQ(a.windingRule(), b.windingRule());
    EXPECT_EQ(a.lineWidth(), b.lineWidth());
    EXPECT_EQ(a.miterLimit(), b.miterLimit());
    EXPECT_EQ(a.currentPoint(), b.currentPoint());
}

std::shared_ptr<ZVBezierPath> oval(Rect r)
{
    return ZVBezierPath::bezierPathWithOvalInRect(r);
}

// Two crossing ovals and a third apart: the merge cuts and traces.
std::vector<std::shared_ptr<ZVBezierPath>> ovals()
{
    return {oval(Rect(0, 0, 100, 60)), oval(Rect(70, 20, 80, 50)), oval(Rect(300, 0, 40, 40))};
}

// Works on a copy, so the path passed in stays as it was. Index 2 is the end point of a curve, so
// element 1 has to be a curve for the nudge to count; nextafter moves its x to the very next
// double towards 1e9.
std::shared_ptr<ZVBezierPath> withPointNudged(const ZVBezierPath& path)
{
    auto copy = std::make_shared<ZVBezierPath>(path);
    Point points[3];
    copy->elementAtIndex(1, points);
    points[2].x = std::nextafter(points[2].x, 1e9);
    copy->setAssociatedPoints(points, 1);
    return copy;
}

TEST_F(MergedOutlineStoreTest, AKeptMergeIsTheFreshMergeAndOnlyForTheSamePaths)
{
    std::atomic<std::uint64_t> merges{0};
    MergedOutlineStore& store = MergedOutlineStore::shared();
    const auto base = ovals();
    expectSamePath(*store.combine(base, &merges), *ZVGraphicsKit::combineBezierPaths(base));
    ASSERT_EQ(merges.load(), 1u);

    struct Case {
        const char* name;
        // A function rather than a list, so that each case builds new path objects and a kept
        // answer can only come from equal contents, not from equal pointers.
        std::function<std::vector<std::shared_ptr<ZVBezierPath>>()> paths;
        bool kept;
    };
    // The merges of earlier cases stay in the store, so a case marked false must differ from the
    // cases before it as well as from the base. The two lone ovals have the same rectangle and are
    // told apart only by winding rule and dash.
    const std::vector<Case> cases = {
        {"the same paths again, other objects", [] { return ovals(); }, true},
        {"one point a step of the last bit away",
         [] {
             auto p = ovals();
             p[1] = withPointNudged(*p[1]);
             return p;
         },
         false},
        {"one path reversed",
         [] {
             auto p = ovals();
             p[1] = p[1]->bezierPathByReversingPath();
             return p;
         },
         false},
        {"the paths in another order",
         [] {
             auto p = ovals();
             std::swap(p[0], p[1]);
             return p;
         },
         false},
        {"the lone path with another winding rule",
         [] {
             auto p = std::vector<std::shared_ptr<ZVBezierPath>>{oval(Rect(0, 0, 100, 60))};
             p[0]->setWindingRule(1);
             return p;
         },
         false},
        {"the lone path dashed",
         [] {
             auto p = std::vector<std::shared_ptr<ZVBezierPath>>{oval(Rect(0, 0, 100, 60))};
             const double dash[] = {10, 5};
             p[0]->setLineDash(dash, 2, 0);
             return p;
         },
         false},
        {"a null path among them",
         [] {
             auto p = ovals();
             p.insert(p.begin() + 1, nullptr);
             return p;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto paths = c.paths();
        const std::uint64_t before = merges.load();
        const std::shared_ptr<ZVBezierPath> answered = store.combine(paths, &merges);
        expectSamePath(*answered, *ZVGraphicsKit::combineBezierPaths(paths));
        // A kept answer leaves the counter where it was; a fresh merge raises it by exactly one.
        EXPECT_EQ(merges.load(), before + (c.kept ? 0 : 1));
    }
    // The merge without holes is kept apart: a ring asked both ways gets each answer.
    const std::vector<std::shared_ptr<ZVBezierPath>> ring = {
        oval(Rect(0, 0, 200, 200)), oval(Rect(50, 50, 100, 100))->bezierPathByReversingPath()};
    const std::uint64_t beforeRing = merges.load();
    expectSamePath(*store.combine(ring, &merges), *ZVGraphicsKit::combineBezierPaths(ring));
    expectSamePath(*store.outline(ring, &merges), *ZVGraphicsKit::outlineBezierPaths(ring));
    // One merge for combine and one for outline, although both were given the same ring. Asking
    // for the outline again below adds none.
    EXPECT_EQ(merges.load(), beforeRing + 2);
    expectSamePath(*store.outline(ring, &merges), *ZVGraphicsKit::outlineBezierPaths(ring));
    EXPECT_EQ(merges.load(), beforeRing + 2);
    // Shows that the ring is a telling example: since the two results differ in element count, an
    // answer given for the wrong kind of merge could not pass expectSamePath.
    EXPECT_NE(ZVGraphicsKit::combineBezierPaths(ring)->elementCount(), ZVGraphicsKit::outlineBezierPaths(ring)->elementCount());
    // The lone dashed path keeps its dash through the merge; a kept answer must too.
    const double dash[] = {10, 5};
    auto dashed = oval(Rect(0, 0, 100, 60));
    dashed->setLineDash(dash, 2, 0);
    std::uint64_t count = 0;
    // The dashed case in the loop has already merged this same oval with this same pattern, so
    // this is a kept answer. The null arguments ask for the number of dash entries alone: 10 and 5
    // make two.
    store.combine({dashed}, &merges)->getLineDash(nullptr, &count, nullptr);
    EXPECT_EQ(count, 2u);
}

TEST_F(MergedOutlineStoreTest, AnAnswerIsTheCallersOwnPath)
{
    std::atomic<std::uint64_t> merges{0};
    MergedOutlineStore& store = MergedOutlineStore::shared();
    const auto paths = ovals();
    const std::shared_ptr<ZVBezierPath> first = store.combine(paths, &merges);
    const auto fresh = ZVGraphicsKit::combineBezierPaths(paths);
    // Turns the answer in place. If the store had handed out its own path, the second answer would
    // come back rotated.
    first->transformUsingAffineTransform(ZVAffineTransform::transformToRotateByDegrees(30, Point()));
    const std::shared_ptr<ZVBezierPath> second = store.combine(paths, &merges);
    EXPECT_NE(first.get(), second.get());
    expectSamePath(*second, *fresh);
    second->removeAllPoints();
    expectSamePath(*store.combine(paths, &merges), *fresh);
    // Three requests and one merge, so the second and third answers were kept ones and still
    // unharmed by the changes made to the earlier answers.
    EXPECT_EQ(merges.load(), 1u);
}

TEST_F(MergedOutlineStoreTest, BoundedByBytes)
{
    std::atomic<std::uint64_t> merges{0};
    MergedOutlineStore& store = MergedOutlineStore::shared();
    store.setCapacityBytes(64 << 10);
    for (int i = 0; i < 200; ++i) {
        // Each step shifts both ovals by one, so no two of the 200 inputs are equal and each needs
        // a merge of its own.
        const std::vector<std::shared_ptr<ZVBezierPath>> paths = {oval(Rect(i, 0, 100, 60)),
                                                                  oval(Rect(i + 70, 20, 80, 50))};
        store.combine(paths, &merges);
        // Checked after every merge, so the limit may not be passed even for a while. Here it is
        // 64 << 10, or 65536 bytes.
        EXPECT_LE(store.bytes(), store.capacityBytes());
    }
    // A store that kept nothing would also stay within its limit.
    EXPECT_GT(store.bytes(), 0u);
    // The oldest merges went first: the first is made again, the last is still kept.
    const std::uint64_t before = merges.load();
    // These are the ovals of i = 199, the second at 199 + 70 = 269. They are asked for before
    // those of i = 0, because that request merges again and could push other entries out.
    store.combine({oval(Rect(199, 0, 100, 60)), oval(Rect(269, 20, 80, 50))}, &merges);
    EXPECT_EQ(merges.load(), before);
    store.combine({oval(Rect(0, 0, 100, 60)), oval(Rect(70, 20, 80, 50))}, &merges);
    EXPECT_EQ(merges.load(), before + 1);
    store.setCapacityBytes(0);
    EXPECT_EQ(store.bytes(), 0u);
}

// Balloons copied as a duplicate is: the copies' outlines come from the first one's
// merges, and they draw its pixels.
TEST_F(MergedOutlineStoreTest, ACopiedBalloonDrawsTheSamePixelsWithoutMerging)
{
    for (const std::int32_t type : {kBalloonTypeSpeech, kBalloonTypeThought, kBalloonTypeExclaim}) {
        SCOPED_TRACE(type);
        auto balloon = Balloon::balloonWithTypeStyleAndText(type, balloonStyle(), QStringLiteral("Who goes there?"));
        balloon->moveToPoint(Point(150, 120));
        // With a second bubble the balloon has more than one outline to merge.
        addBubble(*balloon, Point(260, 200), QStringLiteral("Only me."));
        auto draw = [](Balloon& b) {
            auto bitmap = tftest::makeBitmap(400, 300, 1, true);
            bitmap->setFillColor(platform::RGBAColor{1, 1, 1, 1});
            bitmap->fillRect(Rect(0, 0, 400, 300));
            ZVDodudModel::PlainDrawingContext context(bitmap.get());
            b.drawWithContext(context);
            // A deep copy, because the bitmap is released when the lambda returns.
            return bitmap->image().copy();
        };
        const QImage original = draw(*balloon);
        // Read after the original is drawn, since that drawing makes the merges the copy is to
        // find in the store.
        const std::uint64_t merges = Balloon::mergeCount();
        auto copy = std::static_pointer_cast<Balloon>(balloon->copy());
        const QImage copied = draw(*copy);
        EXPECT_EQ(Balloon::mergeCount(), merges);
        EXPECT_EQ(copied, original);
        expectSamePath(*copy->mergedOutline(), *balloon->mergedOutline());
        // With the store emptied and the copy purged, the next drawing has to merge again. It must
        // give the same pixels, and the higher count proves that it did not use a kept outline.
        MergedOutlineStore::shared().clear();
        copy->purge();
        EXPECT_EQ(draw(*copy), original);
        EXPECT_GT(Balloon::mergeCount(), merges);
    }
}

}  // namespace
