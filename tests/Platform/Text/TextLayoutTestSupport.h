#pragma once

// Helpers of the layout tests: a text system of storage, layout manager and container,
// fonts of the private font configuration, and the lines bare QTextLayout makes of the
// same text.

#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>

#include <QList>
#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

namespace layouttest {

platform::Font dejaVu(double size = 12);
platform::Font comicNeue(double size = 12);

// A string in one font.
platform::AttributedString text(const QString& string, const platform::Font& font = dejaVu());

struct TextSystem {
    std::shared_ptr<platform::TextStorage> storage;
    std::shared_ptr<platform::LayoutManager> layoutManager;
    std::shared_ptr<platform::TextContainer> container;
};

// One container of `size` with `padding` at the line ends.
TextSystem makeTextSystem(const platform::AttributedString& string, platform::Size size, double padding = 0,
                          std::shared_ptr<platform::TextContainer> container = nullptr);

// One line as bare QTextLayout breaks a single-font paragraph to a width, stacked from
// y = 0: characters, height, and the glyph positions (baseline origins).
struct QtLine {
    int start = 0;
    int length = 0;
    double y = 0;
    double height = 0;
    std::vector<QPointF> positions;
};
std::vector<QtLine> qtLines(const QString& string, const platform::Font& font, double width);

// The glyph positions the layout manager draws for a glyph range, in container
// coordinates, collected from the drawing context's glyph drawer.
struct DrawnRun {
    QString family;
    std::vector<quint32> glyphs;
    std::vector<platform::Point> positions;
};
std::vector<DrawnRun> drawnRuns(platform::LayoutManager& layoutManager, platform::Range glyphRange);

// The glyph ranges of the laid-out lines of a container, in order.
std::vector<platform::Range> lineRanges(platform::LayoutManager& layoutManager, platform::TextContainer* container);

}  // namespace layouttest
