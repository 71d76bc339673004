/*
 * Fixes the random sequences for given seeds and checks the rounding and range helpers. The
 * generator's state belongs to the thread, so tests reseed before they rely on exact values, and
 * the unseeded case runs in a fresh thread. A single seed call starts both the float sequence and
 * the one that mirrors the C library.
 */
#include <ZVFoundation/Additions/ZVNumericHelpers.h>
#include <ZVFoundation/Additions/ZVRandom.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

using namespace ZVFoundation;

namespace {

using platform::Range;

TEST(ZVRandom, SequenceForSeed)
{
    // The second run shows that reseeding restarts the sequence from its beginning.
    for (int run = 0; run < 2; ++run) {
        ZVRandom::srand(100);
        EXPECT_EQ(ZVRandom::randomFloatFrom(0, 1), 0.4658203125f);
        EXPECT_EQ(ZVRandom::randomFloatFrom(0, 1), 0.7660369873046875f);
        EXPECT_EQ(ZVRandom::randomFloatFrom(0, 1), 0.793701171875f);
    }
    ZVRandom::srand(100);
    // The first draw scaled to the interval: 10 + 10 * 0.4658203125 = 14.658203125.
    EXPECT_EQ(ZVRandom::randomFloatFrom(10, 20), 14.658203125f);
}

TEST(ZVRandom, IntervalEdges)
{
    ZVRandom::srand(7);
    EXPECT_EQ(ZVRandom::randomFloatFrom(3, 3), 3.0f);
    for (int i = 0; i < 1000; ++i) {
        // The first bound is included and the second is not, in either direction: from 2 to 1 the
        // result may be 2 but never 1.
        const float up = ZVRandom::randomFloatFrom(1, 2);
        EXPECT_GE(up, 1.0f);
        EXPECT_LT(up, 2.0f);
        const float down = ZVRandom::randomFloatFrom(2, 1);
        EXPECT_GT(down, 1.0f);
        EXPECT_LE(down, 2.0f);
    }
}

TEST(ZVRandom, UnseededDrawSeedsFromTheClock)
{
    // Earlier tests may have seeded the main thread, so only a new thread is sure to start
    // unseeded.
    std::thread([] {
        EXPECT_FALSE(ZVRandom::isSeeded());
        ZVRandom::randomFloatFrom(0, 1);
        EXPECT_TRUE(ZVRandom::isSeeded());
    }).join();
}

TEST(ZVRandom, CLibrarySequenceMatchesRand)
{
    ZVRandom::srand(1234);
    std::srand(1234);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ZVRandom::cRand(), std::rand());
}

// The same seed gives the same sequence on every thread, even when threads draw at once.
TEST(ZVRandom, PerThreadSequences)
{
    auto draw = [] {
        ZVRandom::srand(100);
        std::vector<float> values;
        for (int i = 0; i < 10000; ++i)
            values.push_back(ZVRandom::randomFloatFrom(0, 1) + float(ZVRandom::cRand() % 7));
        return values;
    };
    const std::vector<float> expected = draw();
    // Sized before the threads start, so the references stay valid and each thread writes only its
    // own element without a lock.
    std::vector<std::vector<float>> results(4);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&r, &draw] { r = draw(); });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, expected);
}

TEST(NumericHelpers, RoundValue)
{
    EXPECT_EQ(roundValue(2, 2.345f), 2.35f);
    EXPECT_EQ(roundValue(-1, 123.0f), 120.0f);
    EXPECT_EQ(roundValue(0, 2.5f), 3.0f);
    // Halves are rounded away from zero.
    EXPECT_EQ(roundValue(0, -2.5f), -3.0f);
    EXPECT_EQ(roundValue(-2, 151.0f), 200.0f);
}

TEST(NumericHelpers, Ranges)
{
    const Range a(10, 10);
    // The range a covers 10 to 19. Removing 5 to 14 leaves 15 to 19, and removing all of it gives
    // notFound. Removing 12 to 14 would split it in two, so it comes back unchanged.
    const struct { Range b; Range expected; } subtractions[] = {
        {Range(5, 10), Range(15, 5)},
        {Range(15, 10), Range(10, 5)},
        {Range(12, 3), Range(10, 10)},
        {Range(0, 30), Range::notFound()},
        {Range(30, 5), Range(10, 10)},
        {Range(10, 10), Range(10, 0)},   // b starts inside a: the empty part before it
        {Range(0, 5), Range(10, 10)},
    };
    for (const auto& s : subtractions)
        EXPECT_EQ(ZVSubtractRange(a, s.b), s.expected) << s.b.location << "," << s.b.length;

    EXPECT_EQ(ZVMakeRangeBetween(5, 3), Range::notFound());
    // The end is exclusive: from 3 to 5 gives length 2.
    EXPECT_EQ(ZVMakeRangeBetween(3, 5), Range(3, 2));
    EXPECT_EQ(ZVMakeRangeBetween(4, 4), Range(4, 0));
    EXPECT_EQ(Range::NotFound, std::uint64_t(INT64_MAX));
    EXPECT_TRUE(ZVRangeIsEqualToRange(Range(1, 2), Range(1, 2)));
    EXPECT_FALSE(ZVRangeIsEqualToRange(Range(1, 2), Range(1, 3)));
}

}  // namespace
