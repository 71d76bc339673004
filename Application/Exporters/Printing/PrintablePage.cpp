/*
 * Builds the sheet records of a print job; the shorter constructor delegates with a not-found
 * range, meaning no script text.
 */
#include <Application/Exporters/Printing/PrintablePage.h>

PrintablePage::PrintablePage(std::uint64_t pageIndex, std::int64_t pageType)
    : PrintablePage(pageIndex, pageType, platform::Range::notFound())
{
}

PrintablePage::PrintablePage(std::uint64_t pageIndex, std::int64_t pageType, platform::Range charRange)
    : _type(pageType), _pageIndex(pageIndex), _charRangeToPrint(charRange)
{
}
