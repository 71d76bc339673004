/*
 * Builds the fixtures that the inspector tests put on screen and puts the shared state back
 * afterwards. Two forms are registered by name, and a PaneInspector finds its view through the
 * name it returns from nibName(). A nine-tab panel fills itself through paneInspector(), which
 * registers the forms before it makes a pane. The panel list, the delegate and the main window are
 * shared by the whole process, so tests call resetPanels() around their work.
 */
#include "InspectorTestSupport.h"

#include <ZVAppKit/FormatBar/ZVFormatBar.h>
#include <ZVAppKit/FormatBar/ZVFormatBarBackgroundView.h>
#include <ZVAppKit/ZVAppKitInitialize.h>

#include <Platform/UI/Windows/Application.h>

#include <Platform/UI/Controls/Button.h>
#include <Platform/UI/Images/Image.h>
#include <Platform/UI/Interface/InterfaceLoader.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace inspectortest {

// A nine-tab panel gets here nine times through paneInspector(), so registering the same two names
// again must stay harmless.
void registerFormatBarForm()
{
    ZVAppKitInitialize();
    // Each run of the lambda builds a new bar with its own buttons, so two loaded forms share no
    // widgets.
    platform::InterfaceRegistry::shared().registerInterface(QStringLiteral("TestFormatBar"), [](platform::InterfaceLoader& load) {
        auto* bar = new ZVFormatBarBackgroundView();
        bar->resize(300, 30);
        const char* titles[] = {"B", "I", "U"};
        for (int i = 0; i < 3; ++i) {
            auto* button = new platform::Button(bar);
            button->cell()->setTitle(QString::fromLatin1(titles[i]));
            // The buttons start at x 10, 60 and 110 with gaps of 10 between them; the last ends at
            // 150, half the width of the bar.
            button->setGeometry(10 + 50 * i, 4, 40, 22);
        }
        // The view is built in code, so this call is made by hand, and only once the buttons are
        // its children.
        bar->awakeFromNib();
        load.addTopLevelObject(bar);
        load.connectOutlet(&ZVFormatBar::_view, static_cast<QWidget*>(bar));
    });
    platform::InterfaceRegistry::shared().registerInterface(QStringLiteral("TestInspectorPane"), [](platform::InterfaceLoader& load) {
        auto* pane = new QWidget();
        pane->resize(234, 150);
        pane->setAutoFillBackground(true);
        load.addTopLevelObject(pane);
        load.connectOutlet(&ZVInspector::_view, pane);
    });
}

DocumentWindow::DocumentWindow(platform::Responder* document, platform::Rect frame)
    : m_window(new platform::Window(frame, platform::TitledWindowMask | platform::ClosableWindowMask)),
      m_controller(std::make_unique<platform::WindowController>(m_window))
{
    // int() drops any fraction of a point in the requested size.
    m_window->resize(int(frame.width()), int(frame.height()));
    m_controller->setDocument(document);
}

DocumentWindow::~DocumentWindow() = default;

// The number picks both shape and fill: tab 5 gives 5 % 4 = 1, a rectangle, and being odd it is
// filled solid, while tab 2 is a triangle with a faint fill. The pattern repeats after four, so
// tabs 0, 4 and 8 look the same.
std::shared_ptr<platform::Image> PaneInspector::tabIcon() const
{
    // A small dark glyph per tab, drawn at two pixels per point.
    QImage picture(34, 34, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it has to be cleared before painting.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 70), 3));
    painter.setBrush(QColor(60, 60, 70, m_number % 2 ? 255 : 60));
    const QRectF box(6, 6, 22, 22);
    switch (m_number % 4) {
    case 0: painter.drawEllipse(box); break;
    case 1: painter.drawRect(box); break;
    case 2: {
        QPainterPath triangle;
        triangle.moveTo(17, 5);
        triangle.lineTo(29, 28);
        triangle.lineTo(5, 28);
        triangle.closeSubpath();
        painter.drawPath(triangle);
        break;
    }
    default: painter.drawRoundedRect(box, 6, 6); break;
    }
    // The painter must let go of the picture before the image is made from it.
    painter.end();
    return platform::Image::imageWithCGImage(picture, platform::Size(17, 17));
}

// The inspector is created with its default number 0 and numbered afterwards. Its identifier and
// title derive from the number, so it must be set before the pane joins a panel.
std::shared_ptr<PaneInspector> paneInspector(int number)
{
    registerFormatBarForm();
    auto made = ZVInspector::inspector<PaneInspector>();
    made->setNumber(number);
    return made;
}

void NineTabPanel::setupDefaultInspectors()
{
    for (int i = 0; i < 9; ++i)
        addInspector(paneInspector(i));
}

void resetPanels()
{
    ZVInspectorPanel::hideAll();
    ZVInspectorPanel::_setHiddenInspectorPanels(std::nullopt);
    QCoreApplication::processEvents();
    // processEvents() does not reliably deliver deleteLater() requests made at this loop level, so
    // they are sent explicitly. The delegate is cleared only after these deletions have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ZVInspectorPanel::setDelegate(nullptr);
    platform::Application::sharedApplication().setMainWindow(nullptr);
}

// Maps the point from the view's coordinates to its widget and then to the window, and hands both
// events straight to the view's own router, without a hit test by the window. The result is that
// of the mouse-down alone; the mouse-up is sent whether or not the press was handled.
bool click(platform::View& view, platform::Point point, std::uint64_t flags)
{
    QWidget* window = view.window();
    const QPointF inWindow = view.mapTo(window, view.convertPointToWidget(point));
    const platform::Point at(inWindow.x(), inWindow.y());
    const double now = platform::Event::currentTimestamp();
    const bool handled = view.eventRouter().dispatch(
        platform::Event::mouseEvent(platform::EventType::LeftMouseDown, at, flags, now, window, 1));
    view.eventRouter().dispatch(platform::Event::mouseEvent(platform::EventType::LeftMouseUp, at, flags, now, window, 1));
    return handled;
}

}  // namespace inspectortest
