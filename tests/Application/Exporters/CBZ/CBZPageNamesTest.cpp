#include <Application/Exporters/CBZ/CBZPageNames.h>

#include <gtest/gtest.h>

using namespace ToonfoldExporters;

// Every name of one comic has the same width, so that sorting by name is reading order.
TEST(CBZPageNames, NumbersArePaddedToThePageCountsDigitsAtLeastThree)
{
    struct Case {
        int pageNumber, pageCount;
        const char* name;
    };
    const Case cases[] = {
        {1, 1, "Page-001.jpg"},      {8, 12, "Page-008.jpg"},       {999, 999, "Page-999.jpg"},
        {1, 1000, "Page-0001.jpg"},  {100, 1000, "Page-0100.jpg"},  {1000, 1000, "Page-1000.jpg"},
        {42, 12345, "Page-00042.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cbzPageEntryName(c.pageNumber, c.pageCount, QStringLiteral("jpg")), QLatin1String(c.name));
}
