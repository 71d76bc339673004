// The balloon outline kinds: one kind and variety always give the same outline, also
// when four threads ask for them at once, and each stays where its kind allows.

#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVFoundation/Additions/ZVRandom.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using platform::Rect;

namespace {

const std::array<float, 6> kVarieties = {0, 0.15f, 0.35f, 0.55f, 0.8f, 1};

struct Outline {
    std::int32_t type;
    float variety;
    std::shared_ptr<ZVBezierPath> path;
};

std::vector<Outline> allOutlines(unsigned order)
{
    std::vector<std::pair<std::int32_t, float>> asks;
    for (std::int32_t type = 0; type <= kBalloonTypeTV; ++type)
        for (float v : kVarieties)
            asks.emplace_back(type, v);
    // Each thread asks in its own order, so that different outlines are first built on
    // different threads at the same time.
    std::shuffle(asks.begin(), asks.end(), std::mt19937(order));
    std::vector<Outline> outlines;
    for (const auto& [type, v] : asks) {
        // Other draws of the thread's generator in between must not change anything.
        ZVRandom::srand(int(order) + type);
        outlines.push_back({type, v, Bubble::generatorPathForType(type, v)});
    }
    std::sort(outlines.begin(), outlines.end(),
              [](const Outline& a, const Outline& b) { return a.type != b.type ? a.type < b.type : a.variety < b.variety; });
    return outlines;
}

TEST(BubbleOutlineTest, SameKindAndVarietyGiveTheSameOutlineOnEveryThread)
{
    std::array<std::vector<Outline>, 4> results;
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < results.size(); ++t)
        threads.emplace_back([&results, t] { results[t] = allOutlines(t + 1); });
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<Outline> here = allOutlines(99);
    for (const std::vector<Outline>& result : results) {
        ASSERT_EQ(result.size(), here.size());
        for (std::size_t i = 0; i < here.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "type " << here[i].type << " variety " << here[i].variety);
            ASSERT_TRUE(result[i].path && here[i].path);
            EXPECT_TRUE(result[i].path->isEqual(*here[i].path));
            EXPECT_GT(here[i].path->elementCount(), 3u);
        }
    }
}

TEST(BubbleOutlineTest, OutlinesStayInTheirBox)
{
    for (std::int32_t type = 0; type <= kBalloonTypeTV; ++type) {
        for (float v : kVarieties) {
            SCOPED_TRACE(::testing::Message() << "type " << type << " variety " << v);
            const Rect b = Bubble::generatorPathForType(type, v)->bounds();
            // Thought lobes reach out to radius n + 30 plus a lobe; the exclaims' points to
            // 55 and 65; the rough outlines wobble 3 and 10 about the circle of radius 50
            // (their handles do); every other kind stays in the box from -50 to 50.
            double reach = 50;
            switch (type) {
            case kBalloonTypeThought:
            case kBalloonTypeRough2: reach = 60; break;
            case kBalloonTypeExclaim2: reach = 65; break;
            case kBalloonTypeExclaim:
            case kBalloonTypeBuzz: reach = 55; break;
            case kBalloonTypeRough: reach = 53; break;
            default: break;
            }
            EXPECT_GE(b.minX(), -reach - 1e-6);
            EXPECT_LE(b.maxX(), reach + 1e-6);
            EXPECT_GE(b.minY(), -reach - 1e-6);
            EXPECT_LE(b.maxY(), reach + 1e-6);
            EXPECT_GT(b.width(), 60);
        }
    }
}

TEST(BubbleOutlineTest, CountsFollowTheVariety)
{
    // Buzz: a zigzag of 2 × nearest(30v) + 10 points (a move, lines, a close).
    EXPECT_EQ(Bubble::generatorPathForType(kBalloonTypeBuzz, 0)->elementCount(), 10u + 1);
    EXPECT_EQ(Bubble::generatorPathForType(kBalloonTypeBuzz, 1)->elementCount(), 70u + 1);
    // Exclaim: 22 points at 0, 24 at the default 0.1.
    EXPECT_EQ(Bubble::generatorPathForType(kBalloonTypeExclaim, 0)->elementCount(), 22u + 1);
    EXPECT_EQ(Bubble::generatorPathForType(kBalloonTypeExclaim, 0.1f)->elementCount(), 24u + 1);
    // Thought: 5 lobes at 0 on radius 35, 20 lobes at 1 on radius 50.
    EXPECT_EQ(Bubble::generatorPathForType(kBalloonTypeThought, 0)->elementCount(), 1u + 5 + 1);
    EXPECT_EQ(Bubble::generatorPathForType(kBalloonTypeThought, 1)->elementCount(), 1u + 20 + 1);
    // Square and space are built once.
    EXPECT_EQ(Bubble::generatorPathForType(kBalloonTypeSquare, 0), Bubble::generatorPathForType(kBalloonTypeSquare, 1));
    EXPECT_EQ(Bubble::generatorPathForType(kBalloonTypeSpace, 0), Bubble::generatorPathForType(kBalloonTypeSpace, 0.5f));
    // Speech at 0 is the circle of radius 50.
    EXPECT_TRUE(modeltest::near(Bubble::generatorPathForType(kBalloonTypeSpeech, 0)->bounds(), Rect(-50, -50, 100, 100)));
}

}  // namespace
