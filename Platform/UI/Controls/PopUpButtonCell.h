#pragma once

// The cell of pop-up and pull-down buttons: a list of items (title, image, tag), the
// selected one, and the arrow. A pop-up shows its selected item; a pull-down always
// shows its first item (its title or picture) and lists the others as commands.

#include <Platform/Text/AttributedString.h>
#include <Platform/UI/Controls/ButtonCell.h>

#include <optional>
#include <vector>

namespace platform {

class MenuDelegate;

class PopUpButtonCell : public ButtonCell {
public:
    enum ArrowPosition : int { NoArrow = 0, ArrowAtCenter = 1, ArrowAtBottom = 2 };

    struct Item {
        QString title;
        std::shared_ptr<Image> image;
        int tag = 0;
        // How the open menu shows the item: its title with attributes of its own (the
        // font of its first character), indented by levels, disabled, or as a separator
        // line (which cannot be chosen).
        std::optional<AttributedString> attributedTitle;
        int indentationLevel = 0;
        bool enabled = true;
        bool separator = false;
    };

    PopUpButtonCell();

    void addItemWithTitle(const QString& title);
    void addItem(const Item& item);
    // Inserts before the item at the index (at the end for an index past the last).
    void insertItem(const Item& item, int index);
    void removeItemAtIndex(int index);
    void removeAllItems();
    int numberOfItems() const { return int(m_items.size()); }
    const Item* itemAtIndex(int index) const;
    Item* itemAtIndex(int index);
    QString itemTitleAtIndex(int index) const;
    int indexOfItemWithTitle(const QString& title) const;

    int indexOfSelectedItem() const { return m_selected; }
    QString titleOfSelectedItem() const { return itemTitleAtIndex(m_selected); }
    // Selects the item (-1 or an index beyond the list: none) and redraws.
    virtual void selectItem(int index);

    bool pullsDown() const { return m_pullsDown; }
    void setPullsDown(bool flag);
    int arrowPosition() const { return m_arrowPosition; }
    void setArrowPosition(int position);

    // The item the button shows: the selected one; for a pull-down, the first.
    int displayedItemIndex() const { return m_pullsDown ? (m_items.empty() ? -1 : 0) : m_selected; }

    Rect titleRectForBounds(const Rect& bounds) const override;
    Rect imageRectForBounds(const Rect& bounds) const override;
    // The shown item's picture, its title and the arrow.
    void drawInteriorWithFrame(const Rect& frame, QWidget* view) override;
    // The shown item's picture in imageRectForBounds of the frame.
    virtual void drawImageWithFrame(const Rect& frame, QWidget* view);

    // The menu's delegate (not owned), told before every opening of the menu.
    MenuDelegate* menuDelegate() const { return m_menuDelegate; }
    void setMenuDelegate(MenuDelegate* delegate) { m_menuDelegate = delegate; }

protected:
    // Room kept for the arrow at the right.
    double arrowWidth() const { return m_arrowPosition == NoArrow ? 0 : 14; }

private:
    std::vector<Item> m_items;
    int m_selected = -1;
    bool m_pullsDown = false;
    int m_arrowPosition = ArrowAtCenter;
    MenuDelegate* m_menuDelegate = nullptr;
};

}  // namespace platform
