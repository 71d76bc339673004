#pragma once

// A button: a control with a button cell (a ButtonCell unless another is given). A
// click turns the state over for the types that show one, then sends the command.

#include <Platform/UI/Controls/ButtonCell.h>
#include <Platform/UI/Controls/Control.h>

namespace platform {

class Button : public Control {
public:
    explicit Button(QWidget* parent = nullptr);
    explicit Button(std::unique_ptr<ButtonCell> cell, QWidget* parent = nullptr);

    ButtonCell* buttonCell() const { return static_cast<ButtonCell*>(cell()); }
    void setTitle(const QString& title) { buttonCell()->setTitle(title); }
    QString title() const { return buttonCell()->title(); }
    void setButtonType(ButtonType type) { buttonCell()->setButtonType(type); }
    void setBezelStyle(int style) { buttonCell()->setBezelStyle(style); }
    void setBordered(bool flag) { buttonCell()->setBordered(flag); }
    void setImage(std::shared_ptr<Image> image) { buttonCell()->setImage(std::move(image)); }
    ControlState state() const { return buttonCell()->state(); }
    void setState(ControlState state) { buttonCell()->setState(state); }

    QSize sizeHint() const override;
    void performClick() override;
};

}  // namespace platform
