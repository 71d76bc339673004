/*
 * Builds the gradient panel and the source windows of three palettes in code, and enters one
 * builder per interface name in the shared registry. A builder receives an InterfaceLoader,
 * creates its widgets at fixed coordinates, hands the window over as a top-level object and then
 * connects outlets and actions through the loader. The gradient panel is the target and delegate
 * of its own controls, so it is wired directly and woken here once its fields are set. The palette
 * views instead get the loader's owner as delegate, provided that it has the expected type.
 */
#include <ZVAppKit/Interfaces/GradientInterfaces.h>

#include <ZVAppKit/Colors/ZVColorPaletteController.h>
#include <ZVAppKit/Colors/ZVColorView.h>
#include <ZVAppKit/Gradients/GradientComboPalette.h>
#include <ZVAppKit/Gradients/ZVGradientColorEditor.h>
#include <ZVAppKit/Gradients/ZVGradientPanel.h>
#include <ZVAppKit/Gradients/ZVGradientPanelAnchor.h>
#include <ZVAppKit/Gradients/ZVGradientPositionEditor.h>
#include <ZVAppKit/Gradients/ZVGradientsPalette.h>
#include <ZVAppKit/Gradients/ZVGradientsView.h>

#include <Platform/UI/Controls/Button.h>
#include <Platform/UI/Controls/ColorWell.h>
#include <Platform/UI/Controls/SegmentedControl.h>
#include <Platform/UI/Interface/InterfaceLoader.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Windows/Window.h>

namespace ZVAppKit {

namespace {

// The frame is in the parent's coordinates, and the parent owns the button. No target or action is
// set, so the caller has to connect the button itself.
platform::Button* pushButton(const QString& title, const QRect& frame, QWidget* parent)
{
    auto* button = new platform::Button(parent);
    button->setTitle(title);
    button->setBezelStyle(platform::RoundedBezelStyle);
    button->setGeometry(frame);
    return button;
}

// The window the palettes take their content from.
platform::Window* paletteSourceWindow(QWidget* content, const QSize& size)
{
    // The content takes its size before it goes into the window, so that both agree with the fixed
    // coordinates the callers placed their children at.
    content->resize(size);
    auto* window = new platform::Window(platform::Rect(0, 0, size.width(), size.height()),
                                        platform::BorderlessWindowMask, Qt::Popup);
    window->setContentView(content);
    return window;
}

// "ZVGradientPanel": the colour-stop strip with its well at the top, the square below,
// then the type control and the reverse button (the export button goes at load).
void buildGradientPanel(platform::InterfaceLoader& load)
{
    // The panel is created without a parent; it reaches the loader as a top-level object at the
    // end, after its controls are in place.
    auto* panel = new ZVGradientPanel();
    panel->setWindowTitle(load.localized(QStringLiteral("Gradient")));
    auto* content = new QWidget();
    content->resize(260, 298);

    auto* colorEditor = new ZVGradientColorEditor(content);
    colorEditor->setGeometry(6, 10, 206, 40);
    auto* colorWell = new platform::ColorWell(content);
    colorWell->setGeometry(216, 14, 36, 28);
    auto* positionEditor = new ZVGradientPositionEditor(content);
    positionEditor->setGeometry(10, 60, 240, 190);

    auto* type = new platform::SegmentedControl(content);
    // The count comes first because the labels and widths below address segments 0 and 1. Two
    // widths of 64 make 128, which fits the 132-point frame.
    type->segmentedCell()->setSegmentCount(2);
    type->segmentedCell()->setLabel(load.localized(QStringLiteral("Linear")), 0);
    type->segmentedCell()->setLabel(load.localized(QStringLiteral("Radial")), 1);
    type->segmentedCell()->setWidth(64, 0);
    type->segmentedCell()->setWidth(64, 1);
    // The control starts on segment 0, "Linear". This runs before the target and action are set,
    // so the initial choice can't reach the panel as a user's change.
    type->segmentedCell()->setSelectedSegment(0);
    type->setGeometry(10, 262, 132, 24);
    auto* reverse = pushButton(load.localized(QStringLiteral("Reverse")), QRect(160, 260, 90, 28), content);
    auto* save = pushButton(load.localized(QStringLiteral("Save…")), QRect(160, 290, 90, 28), content);

    panel->setContentView(content);
    panel->resize(content->size());

    // Edits in the strip and in the square are both reported to the panel, which is how one object
    // can keep the two editors in step.
    colorEditor->setDelegate(panel);
    colorEditor->setColorWell(colorWell);
    positionEditor->setDelegate(panel);
    type->setTarget(panel);
    type->setAction(ZVGradientPanelSetTypeAction);
    reverse->setTarget(panel);
    reverse->setAction(ZVGradientPanelReverseAction);
    save->setTarget(panel);
    save->setAction(ZVGradientPanelExportAction);
    // These fields belong to the panel and not to the loader's owner, so they are assigned
    // directly instead of through connectOutlet. They must be filled before awakeFromNib runs
    // below.
    panel->_colorEditor = colorEditor;
    panel->_positionEditor = positionEditor;
    panel->_segmentCtrl = type;
    panel->_reverseButton = reverse;
    panel->_saveButton = save;

    load.addTopLevelObject(panel);
    // The owner here is the anchor, which receives the finished panel in its _panel outlet.
    load.connectOutlet(&ZVGradientPanelAnchor::_panel, panel);
    // This stays last: the call finds the editors, the buttons and the anchor's outlet already
    // connected.
    panel->awakeFromNib();
}

// "GradientsPalette": the preset grid over the gradient panel's button.
void buildGradientsPalette(platform::InterfaceLoader& load)
{
    auto* content = new QWidget();
    auto* grid = new ZVGradientsView(content);
    // The view is moved but not sized, so its extent is its own. The button below starts at y 162,
    // and a grid taller than 156 points would run into it.
    grid->move(6, 6);
    auto* button = pushButton(load.localized(QStringLiteral("Gradient Panel…")), QRect(6, 162, 180, 26), content);
    // The size follows from the button: 6 + 180 + 6 gives the width of 192, and 162 + 26 + 6 the
    // height of 194.
    platform::Window* window = paletteSourceWindow(content, QSize(192, 194));

    load.addTopLevelObject(window);
    load.connectOutlet(&ZVGradientsPalette::_sourceWindow, window);
    load.connectOutlet(&ZVGradientsPalette::_gradientsView, grid);
    // With an owner of another type, or none, the grid is still built but reports its choices to
    // no delegate.
    if (auto* palette = load.ownerAs<ZVGradientsPalette>())
        grid->setDelegate(palette);
    load.connectAction(button, ZVShowGradientPanelAction);
}

// "ZVGradientComboPalette": preset gradients and preset colours side by side, each over
// its button.
void buildGradientComboPalette(platform::InterfaceLoader& load)
{
    auto* content = new QWidget();
    auto* gradients = new ZVGradientsView(content);
    gradients->move(6, 6);
    auto* colors = new ZVColorView(content);
    // The second column starts at 192, which is the first column's margin, width and gap: 6 + 180
    // + 6. It ends at 372, and a margin of 6 gives the window its 378.
    colors->move(192, 6);
    auto* gradientButton =
        pushButton(load.localized(QStringLiteral("Gradient Panel…")), QRect(6, 162, 180, 26), content);
    auto* colorButton = pushButton(load.localized(QStringLiteral("Colors…")), QRect(192, 162, 180, 26), content);
    platform::Window* window = paletteSourceWindow(content, QSize(378, 194));

    load.addTopLevelObject(window);
    // The window and the gradient grid use the outlets of ZVGradientsPalette, and only the colour
    // view needs one of the combined palette's own.
    load.connectOutlet(&ZVGradientsPalette::_sourceWindow, window);
    load.connectOutlet(&ZVGradientsPalette::_gradientsView, gradients);
    load.connectOutlet(&GradientComboPalette::_colorsView, colors);
    // One owner is the delegate of both views, so it has to tell gradient choices from colour
    // choices.
    if (auto* palette = load.ownerAs<GradientComboPalette>()) {
        gradients->setDelegate(palette);
        colors->setDelegate(palette);
    }
    load.connectAction(gradientButton, ZVShowGradientPanelAction);
    load.connectAction(colorButton, ZVShowColorPanelAction);
}

// "ZVColorPaletteController": the colour grid over the colour panel's button.
void buildColorPalette(platform::InterfaceLoader& load)
{
    auto* content = new QWidget();
    auto* grid = new ZVColorView(content);
    grid->move(6, 6);
    auto* button = pushButton(load.localized(QStringLiteral("Show Colors…")), QRect(6, 162, 180, 26), content);
    platform::Window* window = paletteSourceWindow(content, QSize(192, 194));

    load.addTopLevelObject(window);
    load.connectOutlet(&ZVColorPaletteController::_sourceWindow, window);
    load.connectOutlet(&ZVColorPaletteController::_colorView, grid);
    // The cast guards the delegate only; the outlets above are connected through the loader
    // whatever it yields.
    if (auto* palette = load.ownerAs<ZVColorPaletteController>())
        grid->setDelegate(palette);
    load.connectAction(button, ZVShowColorPanelAction);
}

}  // namespace

// Passes the builders as functions without calling them, so no widget is created here. The names
// must equal those the owners load by, character for character.
void registerGradientInterfaces()
{
    platform::InterfaceRegistry& registry = platform::InterfaceRegistry::shared();
    registry.registerInterface(ZVGradientPanel::nibName(), buildGradientPanel);
    registry.registerInterface(QStringLiteral("GradientsPalette"), buildGradientsPalette);
    registry.registerInterface(QStringLiteral("ZVGradientComboPalette"), buildGradientComboPalette);
    registry.registerInterface(QStringLiteral("ZVColorPaletteController"), buildColorPalette);
}

}  // namespace ZVAppKit
