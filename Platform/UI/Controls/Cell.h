#pragma once

// The platform's cell: the drawing and the state of one control, apart from the view
// that shows it (its control view, a Control). Cells draw through the drawing context
// into their control view's bitmap, in the control view's coordinates (controls are
// flipped: y down from the top left), so a subclass changes the look of a control by
// overriding the drawing steps.
//
// drawWithFrame draws everything (by default the interior); drawInteriorWithFrame the
// contents (title, image).

#include <Platform/Core/Geometry.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>
#include <Platform/UI/Actions/UserInterfaceItem.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace platform {

class Image;

class Cell {
public:
    Cell();
    virtual ~Cell();
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    // ---- Contents
    const QString& title() const { return m_title; }
    virtual void setTitle(const QString& title);
    // The title with the cell's font (and the title's own attributes when set so).
    virtual AttributedString attributedTitle() const;
    void setAttributedTitle(const AttributedString& title);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image);

    // ---- State
    ControlState state() const { return m_state; }
    void setState(ControlState state);
    // The state as a number (0 off, 1 on, -1 mixed).
    int integerValue() const { return int(m_state); }
    void setIntegerValue(int value) { setState(value > 0 ? ControlState::On : value < 0 ? ControlState::Mixed : ControlState::Off); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool showsFirstResponder() const { return m_showsFirstResponder; }
    void setShowsFirstResponder(bool flag);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // 0 regular, 1 small, 2 mini.
    int controlSize() const { return m_controlSize; }
    void setControlSize(int size) { m_controlSize = size; }

    // ---- The view that shows the cell (set by the control).
    QWidget* controlView() const { return m_controlView; }
    void setControlView(QWidget* view) { m_controlView = view; }
    // Asks the control view to redraw.
    void setNeedsDisplay() const;

    // ---- Geometry and drawing, in the control view's coordinates
    virtual Rect drawingRectForBounds(const Rect& bounds) const;
    virtual Rect titleRectForBounds(const Rect& bounds) const;
    virtual Rect imageRectForBounds(const Rect& bounds) const;
    virtual void drawWithFrame(const Rect& frame, QWidget* view);
    virtual void drawInteriorWithFrame(const Rect& frame, QWidget* view);

private:
    QString m_title;
    std::unique_ptr<AttributedString> m_attributedTitle;   // when set as such
    Font m_font;
    std::shared_ptr<Image> m_image;
    ControlState m_state = ControlState::Off;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_showsFirstResponder = false;
    int m_tag = 0;
    int m_controlSize = 0;
    QPointer<QWidget> m_controlView;
};

}  // namespace platform
