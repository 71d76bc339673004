#pragma once

// One sheet of a print or PDF job: a comic page, or the part of a script page that fits
// on one sheet.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <cstdint>

class PrintablePage : public platform::Object {
public:
    enum PageType : std::int64_t { DodudPage = 0, ScriptPage = 1 };

    // initWithPageIndex:pageType: — no characters (NotFound, 0).
    PrintablePage(std::uint64_t pageIndex, std::int64_t pageType);
    // initWithPageIndex:pageType:charRange:
    PrintablePage(std::uint64_t pageIndex, std::int64_t pageType, platform::Range charRange);

    // The comic page's index in the comic, or the script page's in the parser's pages.
    std::uint64_t index() const { return _pageIndex; }
    std::int64_t pageType() const { return _type; }
    // The script characters printed on this sheet; location NotFound when there are none.
    platform::Range charRange() const { return _charRangeToPrint; }

    bool isDodudPage() const { return _type == DodudPage; }
    bool isScriptPage() const { return _type == ScriptPage; }

private:
    std::int64_t _type = DodudPage;
    std::uint64_t _pageIndex = 0;
    platform::Range _charRangeToPrint;
};
