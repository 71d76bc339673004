/*
 * Builds the window for the progress controller in code and registers the kit's interfaces by
 * name. A builder makes its widgets first, then tells the loader which objects fill which outlets
 * and which button sends which action. Registration only hands the builder function over, so no
 * widget is made at that point. The other groups of interfaces are registered through their own
 * functions, called from the same place.
 */
#include <ZVAppKit/Interfaces/ZVAppKitInterfaces.h>

#include <ZVAppKit/Controllers/ZVProgressIndicatorController.h>
#include <ZVAppKit/Interfaces/AboutInterfaces.h>
#include <ZVAppKit/Interfaces/GradientInterfaces.h>
#include <ZVAppKit/Interfaces/ImageBrowserInterfaces.h>
#include <ZVAppKit/Interfaces/NetworkDialogInterfaces.h>
#include <ZVAppKit/Interfaces/PanelInterfaces.h>
#include <ZVAppKit/Interfaces/SharedPanelInterfaces.h>

#include <Platform/UI/Interface/InterfaceLoader.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Windows/Window.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ZVAppKit {

namespace {

// "ZVProgressIndicatorController": a small window with the bar, the time remaining
// under it and Cancel at the right.
void buildProgressIndicator(platform::InterfaceLoader& load)
{
    // The size appears again in the resize at the end, after the content view is in place, so both
    // must change together.
    auto* window = new platform::Window(platform::Rect(0, 0, 420, 104), platform::TitledWindowMask, Qt::Dialog);
    window->setWindowTitle(load.localized(QStringLiteral("Progress")));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(8);
    auto* bar = new QProgressBar();
    bar->setTextVisible(false);
    // A range from 0 to 0 makes QProgressBar show a busy animation instead of a fraction, which
    // suits a task whose length is not known yet.
    bar->setRange(0, 0);
    column->addWidget(bar);
    auto* row = new QHBoxLayout();
    auto* remaining = new QLabel();
    remaining->setMinimumWidth(200);
    // Stretch 1 gives the label the spare width of the row, which keeps Cancel at the right edge.
    row->addWidget(remaining, 1);
    auto* cancel = new QPushButton(load.localized(QStringLiteral("Cancel")));
    row->addWidget(cancel);
    column->addLayout(row);
    window->setContentView(content);
    window->resize(420, 104);

    load.addTopLevelObject(window);
    // The same window goes to the controller twice: through the base class's setter and, below,
    // into the controller's own outlet.
    load.connectOutlet(&platform::WindowController::setWindow, window);
    load.connectOutlet(&ZVProgressIndicatorController::_progressWindow, window);
    load.connectOutlet(&ZVProgressIndicatorController::_progressIndicator, bar);
    load.connectOutlet(&ZVProgressIndicatorController::_timeRemainingField, remaining);
    load.connectOutlet(&ZVProgressIndicatorController::_cancelButton, cancel);
    load.connectAction(cancel, ZVProgressIndicatorCancelAction);
}

}  // namespace

void registerInterfaces()
{
    platform::InterfaceRegistry& registry = platform::InterfaceRegistry::shared();
    registry.registerInterface(QStringLiteral("ZVProgressIndicatorController"), buildProgressIndicator);
    registerGradientInterfaces();
    registerNetworkDialogInterfaces();
    registerPanelInterfaces();
    registerSharedPanelInterfaces();
    registerImageBrowserInterfaces();
    registerAboutInterfaces();
}

}  // namespace ZVAppKit
