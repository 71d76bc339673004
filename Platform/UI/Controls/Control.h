#pragma once

// The platform's control: a custom-drawn view (flipped: y down from the top left) that
// shows one cell and sends a command when the user works it: to its target when it has
// one, else along the responder chain (ActionRouter). The cell draws the whole control
// (drawWithFrame over the bounds); the control turns the mouse into the cell's
// highlight and a click, follows the enabled state and the focus.

#include <Platform/UI/Controls/Cell.h>
#include <Platform/UI/Views/View.h>

#include <QString>

#include <memory>

namespace platform {

class Control : public View {
public:
    explicit Control(std::unique_ptr<Cell> cell, QWidget* parent = nullptr);
    ~Control() override;

    Cell* cell() const { return m_cell.get(); }
    // Replaces the cell; the new one takes the control's enabled state and tag.
    void setCell(std::unique_ptr<Cell> cell);

    const QString& action() const { return m_action; }
    void setAction(const QString& action) { m_action = action; }
    Responder* target() const { return m_target; }
    void setTarget(Responder* target) { m_target = target; }
    // Sends the command with the control as the sender; false when nobody took it.
    bool sendAction();

    int tag() const { return m_cell ? m_cell->tag() : 0; }
    void setTag(int tag);
    QString stringValue() const { return m_cell ? m_cell->title() : QString(); }
    int integerValue() const { return m_cell ? m_cell->integerValue() : 0; }

    bool isFlipped() const override { return true; }
    void drawRect(const Rect& dirtyRect) override;

    // A click: by default, sends the command.
    virtual void performClick();

    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void keyDown(const Event& event) override;

protected:
    Point locationOf(const Event& event) const;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::unique_ptr<Cell> m_cell;
    QString m_action;
    Responder* m_target = nullptr;
    bool m_tracking = false;
};

}  // namespace platform
