#pragma once

// A text field or label: a control with a text-field cell. An editable field edits its
// text in a field editor (a frameless line edit laid over the cell's text, with the
// cell's font and text colour) from a click or the focus until Return or the focus
// leaves; then the text goes into the cell and the command is sent.

#include <Platform/UI/Controls/Control.h>
#include <Platform/UI/Controls/TextFieldCell.h>

#include <QPointer>

#include <QLineEdit>

namespace platform {

class TextField : public Control {
public:
    explicit TextField(QWidget* parent = nullptr);
    explicit TextField(std::unique_ptr<TextFieldCell> cell, QWidget* parent = nullptr);
    ~TextField() override;

    TextFieldCell* textFieldCell() const { return static_cast<TextFieldCell*>(cell()); }
    void setStringValue(const QString& value) { textFieldCell()->setStringValue(value); }
    void setEditable(bool flag);

    // The field editor while editing; null otherwise.
    QLineEdit* currentEditor() const { return m_editor; }
    void beginEditing();
    // Takes the editor's text (when `commit`) and sends the command.
    void endEditing(bool commit = true);

    QSize sizeHint() const override;
    void drawRect(const Rect& dirtyRect) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeEditor();
    void applyEditorColours();

    QPointer<QLineEdit> m_editor;
};

}  // namespace platform
