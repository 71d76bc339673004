#pragma once

// The cell of buttons: push buttons, toggles, check boxes and radio buttons. Its look
// is drawn in steps a subclass can replace: the bezel (when bordered), the image (for
// check boxes and radio buttons the box itself), then the title.
//
// Cell attributes are kept by the platform's numbers (CellAttribute); the button type
// sets those that say how the button shows being pressed and its state.

#include <Platform/UI/Controls/Cell.h>

#include <bitset>

namespace platform {

// The platform's button types, by their numbers.
enum class ButtonType : int {
    MomentaryLight = 0,
    PushOnPushOff = 1,
    Toggle = 2,
    Switch = 3,
    Radio = 4,
    MomentaryChange = 5,
    OnOff = 6,
    MomentaryPushIn = 7,
};

// The platform's cell attributes, by their numbers.
enum CellAttribute : int {
    CellDisabled = 0,
    CellState = 1,
    PushInCell = 2,
    CellEditable = 3,
    ChangeGrayCell = 4,
    CellHighlighted = 5,
    CellLightsByContents = 6,
    CellLightsByGray = 7,
    ChangeBackgroundCell = 8,
    CellLightsByBackground = 9,
    CellIsBordered = 10,
    CellHasOverlappingImage = 11,
    CellHasImageHorizontal = 12,
    CellHasImageOnLeftOrBottom = 13,
    CellChangesContents = 14,
    CellIsInsetButton = 15,
    CellAllowsMixedState = 16,
};

// The platform's bezel styles, by their numbers.
enum BezelStyle : int {
    RoundedBezelStyle = 1,
    RegularSquareBezelStyle = 2,
    ShadowlessSquareBezelStyle = 6,
    TexturedSquareBezelStyle = 8,
    SmallSquareBezelStyle = 10,
    TexturedRoundedBezelStyle = 11,
    RoundRectBezelStyle = 12,
    RecessedBezelStyle = 13,
};

class ButtonCell : public Cell {
public:
    ButtonCell();

    ButtonType buttonType() const { return m_buttonType; }
    // Sets the attributes of the type: MomentaryPushIn {PushInCell}, PushOnPushOff
    // {PushInCell, ChangeGrayCell}, Toggle {PushInCell, CellChangesContents}, Switch and
    // Radio {CellChangesContents} (not bordered), OnOff {ChangeGrayCell}, the others none.
    void setButtonType(ButtonType type);
    bool cellAttribute(int attribute) const;
    void setCellAttribute(int attribute, bool value);
    // Whether a click turns the state over (every type but the momentary ones).
    bool showsState() const;

    int bezelStyle() const { return m_bezelStyle; }
    void setBezelStyle(int style);
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered);

    // Switch and radio buttons draw their box in the image step even without an image.
    bool hasStateImage() const;

    Rect titleRectForBounds(const Rect& bounds) const override;
    Rect imageRectForBounds(const Rect& bounds) const override;
    void drawWithFrame(const Rect& frame, QWidget* view) override;
    void drawInteriorWithFrame(const Rect& frame, QWidget* view) override;
    virtual void drawBezelWithFrame(const Rect& frame, QWidget* view);
    // The image (or the box) in its frame.
    virtual void drawImage(const std::shared_ptr<Image>& image, const Rect& frame, QWidget* view);
    // The title centred vertically in the frame (centred across for bordered buttons);
    // a title without a colour of its own is drawn black, grey while disabled. Answers
    // the rectangle it drew in.
    virtual Rect drawTitle(const AttributedString& title, const Rect& frame, QWidget* view);

private:
    ButtonType m_buttonType = ButtonType::MomentaryPushIn;
    std::bitset<17> m_attributes;
    int m_bezelStyle = RoundedBezelStyle;
    bool m_bordered = true;
};

}  // namespace platform
