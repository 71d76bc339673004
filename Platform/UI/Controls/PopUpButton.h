#pragma once

// A pop-up or pull-down button: a control with a pop-up button cell. A click opens the
// menu of its items under the button (a pull-down lists all but its first item, which
// is its title); choosing one selects it (selectItem of the cell) and sends the command.
// The menu's delegate is told before each opening, and the items show as the cell's
// items are dressed (attributed titles, indentation, disabled items, separators).

#include <Platform/UI/Controls/Control.h>
#include <Platform/UI/Controls/PopUpButtonCell.h>

#include <QPointer>

#include <QMenu>

namespace platform {

class PopUpButton : public Control {
public:
    explicit PopUpButton(QWidget* parent = nullptr, bool pullsDown = false);
    explicit PopUpButton(std::unique_ptr<PopUpButtonCell> cell, QWidget* parent = nullptr);
    ~PopUpButton() override;

    PopUpButtonCell* popUpCell() const { return static_cast<PopUpButtonCell*>(cell()); }
    void addItemWithTitle(const QString& title) { popUpCell()->addItemWithTitle(title); }
    // As if the user chose the item from the menu.
    virtual void selectItemAtIndex(int index);
    int indexOfSelectedItem() const { return popUpCell()->indexOfSelectedItem(); }

    // The menu while it is open; null otherwise.
    QMenu* openMenu() const { return m_menu; }

    QSize sizeHint() const override;
    void performClick() override;
    void mouseDown(const Event& event) override;
    void mouseUp(const Event& event) override;

private:
    QPointer<QMenu> m_menu;
};

}  // namespace platform
