// The tick layout of one ruler page as tables: labels, their step and numbers, tick and
// fine-tick spacing and lengths, the snap interval and offset, for points, centimetres
// and inches at several scales and with a centred origin; a scale that is 0 or not a
// number, or a step-up factor that cannot grow the spacing, draws nothing (and ends).

#include <ZVAppKit/Rulers/RulerTicks.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using ZVAppKit::layoutRulerPage;
using ZVAppKit::RulerPageInput;
using ZVAppKit::RulerPageMarks;

namespace {

constexpr float kCentimetre = float(72 / 2.54);

RulerPageInput page(float scale, float pointsPerUnit, float up, std::vector<float> down, float pageLength = 600)
{
    RulerPageInput in;
    in.scale = scale;
    in.pointsPerUnit = pointsPerUnit;
    in.stepUp = up;
    in.stepDown = std::move(down);
    in.originOffset = -1;   // the page's scale starts at 0 along the ruler
    in.pageLength = pageLength;
    in.rectMin = 0;
    in.rectLength = 2000;
    return in;
}

// Labels are 5.5 units a digit wide.
RulerPageMarks layout(const RulerPageInput& in, float& largest)
{
    return layoutRulerPage(in, largest, [](const QString& text) { return 5.5f * float(text.size()); },
                           [](float) { return true; });
}

// The lengths of the marks at each position (the last one set wins).
std::map<int, float> lengths(const RulerPageMarks& marks)
{
    std::map<int, float> byPosition;
    for (const auto& m : marks.marks)
        byPosition[m.position] = std::max(byPosition[m.position], m.length);
    return byPosition;
}

std::vector<std::string> texts(const RulerPageMarks& marks, std::size_t count)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < std::min(count, marks.labels.size()); ++i)
        out.push_back(marks.labels[i].text.toStdString());
    return out;
}

struct Table {
    const char* name;
    RulerPageInput in;
    float labelStep;
    std::vector<std::string> firstLabels;
    float tickStep;
    std::vector<std::pair<int, float>> marks;   // position, length
    float snapInterval;
};

TEST(RulerTicks, Tables)
{
    const Table tables[] = {
        {"points at scale 1: labels every 100, ticks every 10 (5 long past three-digit labels), no fine ticks",
         page(1, 1, 10, {0.5}), 100, {"0", "100", "200"}, 10, {{0, 16}, {10, 5}, {100, 16}, {150, 5}}, 10},
        {"points at scale 2: labels every 100 points (200 units), ticks every 10 points (8 long: wider than labels)",
         page(2, 1, 10, {0.5}), 200, {"0", "100", "200"}, 20, {{0, 16}, {20, 8}, {200, 16}}, 10},
        {"points at scale 0.5: labels every 1000 points, ticks every 100",
         page(0.5f, 1, 10, {0.5}), 500, {"0"}, 50, {{0, 16}, {50, 8}, {300, 16}}, 100},
        {"centimetres at scale 1: labels every 4 cm, ticks every cm, 5 mm ticks short beside two-digit labels",
         page(1, kCentimetre, 2, {0.5f, 0.2f}), 4 * kCentimetre, {"0", "4", "8"}, kCentimetre,
         {{0, 16}, {14, 4}, {28, 8}, {113, 16}}, kCentimetre / 2},
        {"centimetres at scale 2: labels every 2 cm, ticks every cm, 5 mm ticks, no millimetres",
         page(2, kCentimetre, 2, {0.5f, 0.2f}), 4 * kCentimetre, {"0", "2", "4"}, 2 * kCentimetre,
         {{0, 16}, {28, 7}, {56, 8}, {113, 16}}, kCentimetre / 2},
        {"centimetres at scale 3: labels every cm, 5 mm ticks, then millimetres",
         page(3, kCentimetre, 2, {0.5f, 0.2f}), 3 * kCentimetre, {"0", "1", "2"}, 3 * kCentimetre,
         {{0, 16}, {42, 7}, {8, 6}, {85, 16}}, 0.5f * 0.2f * kCentimetre},
        {"inches at scale 1: labels every inch, half, quarter and eighth inches",
         page(1, 72, 2, {0.5}), 72, {"0", "1", "2"}, 72, {{0, 16}, {36, 7}, {18, 6}, {9, 5}, {72, 16}}, 9},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        float largest = 0;
        const RulerPageMarks marks = layout(t.in, largest);
        ASSERT_TRUE(marks.drawn);
        EXPECT_FLOAT_EQ(marks.labelStep, t.labelStep);
        EXPECT_EQ(texts(marks, t.firstLabels.size()), t.firstLabels);
        EXPECT_FLOAT_EQ(marks.tickStep, t.tickStep);
        const auto byPosition = lengths(marks);
        for (const auto& [position, length] : t.marks) {
            ASSERT_TRUE(byPosition.count(position)) << "no mark at " << position;
            EXPECT_EQ(byPosition.at(position), length) << "at " << position;
        }
        EXPECT_FLOAT_EQ(marks.snapInterval, t.snapInterval);
        EXPECT_EQ(marks.snapOffset, 0);
    }
}

TEST(RulerTicks, TickLengthsFollowTheWidestLabelDrawn)
{
    // Points at scale 1 where only "0" shows: ticks 8 long; once "100" is drawn, 5.
    RulerPageInput in = page(1, 1, 10, {0.5});
    in.rectLength = 60;
    float largest = 0;
    EXPECT_EQ(lengths(layout(in, largest)).at(10), 8);
    EXPECT_FLOAT_EQ(largest, 5.5f);
    in.rectLength = 2000;
    EXPECT_EQ(lengths(layout(in, largest)).at(10), 5);
    EXPECT_FLOAT_EQ(largest, 16.5f);

    // Centimetres: the first fine ticks are 7 long beside narrow labels, 4 beside wide ones.
    RulerPageInput cm = page(1, kCentimetre, 2, {0.5f, 0.2f});
    cm.rectLength = 200;   // the labels "0" and "4" only
    float narrow = 5.5f, wide = 11.0f;
    EXPECT_EQ(lengths(layout(cm, narrow)).at(14), 7);
    EXPECT_EQ(lengths(layout(cm, wide)).at(14), 4);

    // A vertical ruler's ticks between labels are always 8 long.
    RulerPageInput vertical = page(1, 1, 10, {0.5});
    vertical.vertical = true;
    float any = 100;
    EXPECT_EQ(lengths(layout(vertical, any)).at(10), 8);
}

TEST(RulerTicks, ACentredOriginCountsOutwardsFromThePageCentre)
{
    for (float pageLength : {600.0f, 610.0f, 200.0f}) {   // 200: the centre exactly on a label step
        SCOPED_TRACE(pageLength);
        RulerPageInput in = page(1, 1, 10, {0.5}, pageLength);
        in.centeredOrigin = true;
        float largest = 0;
        const RulerPageMarks marks = layout(in, largest);
        const float centre = pageLength / 2;
        bool zeroAtCentre = false;
        for (const auto& label : marks.labels) {
            const int steps = int(std::lround((label.position - centre) / 100));
            EXPECT_EQ(label.text, QString::number(std::abs(steps) * 100)) << label.position;
            zeroAtCentre |= label.text == QStringLiteral("0") && std::abs(label.position - centre) < 1e-3;
        }
        EXPECT_TRUE(zeroAtCentre);
        // Snapping: minus the distance back from the page's edge to the nearest tick
        // strictly left of it, at most one tick step.
        EXPECT_LT(marks.snapOffset, 0);
        EXPECT_GE(marks.snapOffset, -10);
        const float offCentre = std::fmod(centre - marks.snapOffset, marks.snapInterval);
        EXPECT_NEAR(offCentre, 0, 1e-3);
    }
}

TEST(RulerTicks, NoUsableScaleOrUnitDrawsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float scale, up;
    };
    const Case cases[] = {
        {"no scale yet", 0, 10}, {"0 / 0 without a document", nan, 10}, {"negative", -1, 10},
        {"infinite", inf, 10},   {"step-up 1", 1, 1},                    {"step-up below 1", 1, 0.5f},
        {"step-up NaN", 1, nan}, {"a scale too small for its steps", 1e-38f, 10},
    };
    for (const Case& c : cases) {
        float largest = 0;
        const RulerPageMarks marks = layout(page(c.scale, 1, c.up, {0.5}), largest);
        EXPECT_FALSE(marks.drawn) << c.name;
        EXPECT_TRUE(marks.labels.empty()) << c.name;
        EXPECT_TRUE(marks.marks.empty()) << c.name;
    }
}

TEST(RulerTicks, AFarPageCostsNoWalkAndOnlyTheDrawnPartIsLaidOut)
{
    // A page that starts far to the left at a high zoom: only the marks in the drawn
    // part, each once.
    RulerPageInput in = page(10, 1, 10, {0.5}, 1e7f);
    in.pageOffset = -5e7f;
    in.rectMin = 0;
    in.rectLength = 400;
    float largest = 0;
    const RulerPageMarks marks = layout(in, largest);
    ASSERT_TRUE(marks.drawn);
    EXPECT_LE(marks.marks.size(), 400u);
    for (const auto& m : marks.marks)
        EXPECT_TRUE(m.position >= -1 && m.position <= 400) << m.position;
    ASSERT_FALSE(marks.labels.empty());
    EXPECT_EQ(marks.labels.front().text, QStringLiteral("4999990"));   // the label just left of the part
    EXPECT_FLOAT_EQ(marks.labels.front().position, -100);
}

}  // namespace
