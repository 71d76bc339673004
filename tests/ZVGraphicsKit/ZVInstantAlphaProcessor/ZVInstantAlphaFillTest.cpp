#include <ZVGraphicsKit/ZVGPUKit/Fill/FillStack.h>
#include <ZVGraphicsKit/ZVInstantAlphaProcessor/ZVInstantAlphaProcessor.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A picture of the colour test drawn as text, one character a pixel:
//   '.' open, left alone    'o' open, filled
//   '#' closed, left alone  'x' closed, filled (only a seed can be)
struct FillCase {
    const char* name;
    std::vector<std::string> rows;
    int seedX;
    int seedY;
};

bool isOpen(char c)
{
    return c == '.' || c == 'o';
}

bool isFilled(char c)
{
    return c == 'o' || c == 'x';
}

// The read-back of the colour test (red 0 where open; the other bytes carry a marker so
// that a fill that closes only part of a pixel shows), the mask with a few bytes of row
// padding, and the expected results.
struct Fixture {
    int width = 0;
    int height = 0;
    int maskRowBytes = 0;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> mask;
    std::vector<std::uint8_t> expectedData;
    std::vector<std::uint8_t> expectedMask;

    explicit Fixture(const std::vector<std::string>& rows)
        : width(int(rows.front().size()))
        , height(int(rows.size()))
        , maskRowBytes(width + 3)
        , data(std::size_t(width * height * 4))
        , mask(std::size_t(maskRowBytes * height), 0)
        , expectedMask(mask)
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const char c = rows[std::size_t(y)][std::size_t(x)];
                std::uint8_t* pixel = &data[std::size_t((y * width + x) * 4)];
                pixel[0] = isOpen(c) ? 0 : 255;
                pixel[1] = std::uint8_t(x);
                pixel[2] = std::uint8_t(y);
                pixel[3] = 0x5A;
                if (isFilled(c))
                    expectedMask[std::size_t(y * maskRowBytes + x)] = 255;
            }
        }
        expectedData = data;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (isFilled(rows[std::size_t(y)][std::size_t(x)]))
                    for (int k = 0; k < 4; ++k)
                        expectedData[std::size_t((y * width + x) * 4 + k)] = 0xFF;
    }

    void fill(ZVInstantAlphaProcessor& processor, int x, int y)
    {
        processor.floodfill8(data.data(), width * 4, mask.data(), maskRowBytes, width, height, x, y);
    }
};

// The mask as text, for failure messages.
std::string maskText(const Fixture& f)
{
    std::string text;
    for (int y = 0; y < f.height; ++y) {
        text += '\n';
        for (int x = 0; x < f.maskRowBytes; ++x)
            text += f.mask[std::size_t(y * f.maskRowBytes + x)] == 255 ? 'o' : f.mask[std::size_t(y * f.maskRowBytes + x)] ? '?' : '.';
    }
    return text;
}

const FillCase kFillCases[] = {
    {"a 10 x 10 open square inside a closed border fills exactly its 100 pixels",
     {"..............",
      ".############.",
      ".#oooooooooo#.",
      ".#oooooooooo#.",
      ".#oooooooooo#.",
      ".#oooooooooo#.",
      ".#oooooooooo#.",
      ".#oooooooooo#.",
      ".#oooooooooo#.",
      ".#oooooooooo#.",
      ".#oooooooooo#.",
      ".#oooooooooo#.",
      ".############.",
      ".............."},
     6, 7},
    {"a closed seed fills itself and spreads from its open neighbours in the row",
     {"#####..",
      "#oxo#..",
      "##o##..",
      "#####.."},
     2, 1},
    {"areas that touch only at a corner are not joined",
     {"oo##",
      "oo##",
      "##..",
      "##.."},
     1, 1},
    {"the same from the other area",
     {"..##",
      "..##",
      "##oo",
      "##oo"},
     2, 2},
    {"spans reach the picture's edges and wind round closed pixels",
     {"oooooooo",
      "o######o",
      "o#....#o",
      "o#.##.#o",
      "o#....#o",
      "o######o",
      "oooooooo"},
     7, 3},
    {"a seed outside the picture fills nothing",
     {"....",
      "...."},
     4, 0},
};

}  // namespace

TEST(ZVInstantAlphaFill, FillsTheConnectedOpenAreaOfTheSeed)
{
    for (const FillCase& c : kFillCases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.rows);
        const auto processor = std::make_shared<ZVInstantAlphaProcessor>();
        f.fill(*processor, c.seedX, c.seedY);
        EXPECT_EQ(f.mask, f.expectedMask) << maskText(f);
        EXPECT_EQ(f.data, f.expectedData);
    }
}

// A comb: a first row open from edge to edge, and teeth below every other column. The
// first span pushes one entry per tooth, each tooth is reached only through its own
// entry, and more than 100 entries wait at once.
TEST(ZVInstantAlphaFill, AFillThatNeedsMoreThanAHundredEntriesLosesNone)
{
    for (const int width : {301, 801}) {
        SCOPED_TRACE(width);
        std::vector<std::string> rows(6, std::string(std::size_t(width), 'o'));
        for (int y = 1; y < 6; ++y)
            for (int x = 1; x < width; x += 2)
                rows[std::size_t(y)][std::size_t(x)] = '#';
        Fixture f(rows);
        const auto processor = std::make_shared<ZVInstantAlphaProcessor>();
        f.fill(*processor, 0, 0);
        EXPECT_EQ(f.mask, f.expectedMask);
        EXPECT_EQ(f.data, f.expectedData);
    }
}

TEST(ZVInstantAlphaFill, TheStackDoublesItsRoomAndKeepsEveryEntry)
{
    zvgpu::FillStack stack;
    EXPECT_EQ(stack.capacity(), 0);
    stack.start();
    EXPECT_EQ(stack.capacity(), 100);
    EXPECT_TRUE(stack.isEmpty());
    // Coordinates over the whole range an entry holds, x in the low 16 bits.
    auto entry = [](int i) { return std::pair<int, int>{(i * 2654435761u) % 65536, 65535 - i * 97 % 65536}; };
    const std::vector<std::pair<int, int>> capacities = {{100, 100}, {101, 200}, {200, 200}, {201, 400}, {401, 800}};
    int pushed = 0;
    for (const auto& [count, capacity] : capacities) {
        for (; pushed < count; ++pushed)
            stack.push(entry(pushed).first, entry(pushed).second);
        EXPECT_EQ(stack.capacity(), capacity) << count << " entries";
    }
    EXPECT_EQ(stack.count(), pushed);
    for (int i = pushed - 1; i >= 0; --i) {
        int x = -1, y = -1;
        ASSERT_TRUE(stack.pop(&x, &y));
        ASSERT_EQ(std::make_pair(x, y), entry(i)) << "entry " << i;
    }
    int x = 0, y = 0;
    EXPECT_FALSE(stack.pop(&x, &y));
    stack.release();
    EXPECT_EQ(stack.capacity(), 0);
    EXPECT_TRUE(stack.isEmpty());
}
