#pragma once

// The cell of text fields and labels: its text (the title) in its text colour, over
// an optional background and bezel. While its field is being edited the field editor
// shows the text, so the cell draws none.

#include <Platform/Graphics/Color.h>
#include <Platform/UI/Controls/Cell.h>

namespace platform {

class TextFieldCell : public Cell {
public:
    TextFieldCell();

    const QString& stringValue() const { return title(); }
    void setStringValue(const QString& value) { setTitle(value); }
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    const Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& color);
    virtual bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool flag);
    bool isBezeled() const { return m_bezeled; }
    void setBezeled(bool flag);
    bool isEditable() const { return m_editable; }
    void setEditable(bool flag) { m_editable = flag; }
    // The title with the font and the text colour (grey while disabled).
    AttributedString attributedTitle() const override;

    // Whether the control view is editing this cell's text right now.
    bool isBeingEdited() const;

    Rect titleRectForBounds(const Rect& bounds) const override;
    void drawWithFrame(const Rect& frame, QWidget* view) override;
    void drawInteriorWithFrame(const Rect& frame, QWidget* view) override;

private:
    Color m_textColor;
    Color m_backgroundColor;
    bool m_drawsBackground = false;
    bool m_bezeled = false;
    bool m_editable = false;
};

}  // namespace platform
