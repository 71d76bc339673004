#pragma once

// The toolbar's customisation dialog, a window-modal sheet on the toolbar's window
// (Toolbar::runCustomizationPalette). The user drags allowed items into the row of the
// toolbar's items, along it and out of it (back into the allowed items, or anywhere
// else); drags the default set in, or presses "Use Default Set"; chooses the display
// mode and the small size. Every change goes to the toolbar at once and is announced
// there (Toolbar::configurationDidChange), so it is stored and shared even when the
// dialog is closed by the window manager.
//
// The window it opens on may dress it (Window::willBeginSheet): a dark window gives it
// a dark palette.
//
// Main thread only.

#include <Platform/UI/Windows/Window.h>

#include <QPointer>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace platform {

class Toolbar;
class ToolbarItemStrip;

class ToolbarCustomizationPalette : public Window {
public:
    explicit ToolbarCustomizationPalette(Toolbar* toolbar);

    Toolbar* toolbar() const { return m_toolbar; }

    // The dialog's widgets (tests drive them as a user would).
    ToolbarItemStrip* allowedItemsStrip() const { return m_allowed; }
    ToolbarItemStrip* defaultSetStrip() const { return m_defaultSet; }
    ToolbarItemStrip* toolbarItemsStrip() const { return m_items; }
    QComboBox* displayModePopUp() const { return m_displayMode; }
    QCheckBox* smallSizeCheckbox() const { return m_smallSize; }
    QPushButton* useDefaultSetButton() const { return m_useDefaultSet; }
    QPushButton* doneButton() const { return m_done; }

    // The row of the toolbar's items again, from the toolbar.
    void reloadToolbarItems();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A new palette (a dark window's) redraws the spacing items' pictures in its ink.
    void changeEvent(QEvent* event) override;

private:
    void fillStrip(ToolbarItemStrip* strip, const QStringList& identifiers);
    void fillStrips();
    void dropOnToolbarItems(const QString& identifier, int sourceRow, bool defaultSet, int row);
    void removeToolbarItem(int row);
    void useDefaultSet();
    void changed();

    QPointer<Toolbar> m_toolbar;
    ToolbarItemStrip* m_allowed = nullptr;
    ToolbarItemStrip* m_defaultSet = nullptr;
    ToolbarItemStrip* m_items = nullptr;
    QComboBox* m_displayMode = nullptr;
    QCheckBox* m_smallSize = nullptr;
    QPushButton* m_useDefaultSet = nullptr;
    QPushButton* m_done = nullptr;
};

}  // namespace platform
