#include <tests/ZVDodudKit/Subsystems/Tools/Snapping/SnapFixtures.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

namespace snaptest {

using platform::Point;
using platform::Rect;
using platform::Size;

SnapPage::SnapPage()
{
    PageFormat format;
    format.setSize(Size(600, 900));
    format.setTopMarginInPoints(36);
    format.setLeftMarginInPoints(36);
    format.setRightMarginInPoints(36);
    format.setBottomMarginInPoints(36);
    comic = Dodud::newDodudWithPageFormat(format);
    undo = std::make_shared<ZVCoalescingUndoManager>();
    // With grouping by event off, a test has to open and close its undo groups itself.
    undo->setGroupsByEvent(false);
    comic->setUndoManager(undo);
    page = comic->newPage();
    comic->addPage(page);
    settings = comic->viewSettings();
    settings->addHorizontalGuide(200);
    settings->addVerticalGuide(120);
    // addRect needs the document's stylesheet and the page, so both must exist by now.
    a = addRect(Rect(100, 500, 80, 60));
    c = addRect(Rect(104, 700, 80, 80));
    b = addRect(Rect(400, 893, 100, 60));

    view = std::make_shared<TestSnapView>();
    view->page = page;
    view->unselected = {a, b, c};
    liner = std::make_shared<HVSmartGuideLiner>();
    liner->initWithViewSettings(settings);
    liner->setDataSource(view);
    liner->setDelegate(view);
    snapper = std::make_shared<HVSmartGridSnapper>();
    snapper->initWithViewSettings(settings);
    snapper->setDelegate(view);
}

// The new shape goes on the page but not into view->unselected; a test that wants the liner to
// snap to it must list it there.
std::shared_ptr<Shape> SnapPage::addRect(Rect extent) const
{
    Stylesheet& styles = *comic->stylesheet();
    // The first call installs the default style; later ones find it and skip this.
    if (!styles.stylesForType(QStringLiteral("Shape")))
        styles.addStyle(Stylesheet::defaultStyleForType(QStringLiteral("Shape")), QStringLiteral("Shape"));
    const auto style = styles.styleWithName(StyleNameDefault, QStringLiteral("Shape"));
    auto shape = std::make_shared<Shape>(extent.size, style);
    // Shapes are placed by centre: A's extent (100, 500, 80, 60) gives (140, 530).
    shape->setCenter(Point(extent.midX(), extent.midY()));
    comic->addElementToElement(shape, page);
    return shape;
}

QString shownGuide(const HVSmartGuideLiner& liner, bool vertical)
{
    // Checked in the order page, element, distance, so a single name is returned even if several
    // flags were set.
    if (vertical ? liner.showPageVerticalGuide() : liner.showPageHorizontalGuide())
        return QStringLiteral("page");
    if (vertical ? liner.showElementVerticalGuide() : liner.showElementHorizontalGuide())
        return QStringLiteral("element");
    if (vertical ? liner.showVerticalDistanceGuide() : liner.showHorizontalDistanceGuide())
        return QStringLiteral("distance");
    return QStringLiteral("none");
}

}  // namespace snaptest
