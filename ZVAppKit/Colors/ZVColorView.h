#pragma once

// The grid of 120 preset colours of the colour palettes: 12 columns and 10 rows of
// 15 x 15-point cells (180 x 150 points), row 0 at the top. Row 0 runs from white to
// black; rows 1 to 9 hold one hue per column, from a dark shade (row 1) through the
// full colour (row 5) to a pale tint (row 9). A press and every drag step choose the
// cell under the pointer; the release ends the choice. The delegate's selected colour
// is framed when it is exactly one of the cells (same colour space and components).

#include <ZVAppKit/Additions/NSView+ZVAdditions.h>

#include <Platform/Graphics/Color.h>
#include <Platform/UI/Events/DragSessionClient.h>
#include <Platform/UI/Views/View.h>

class ZVColorViewDelegate;

class ZVColorView : public platform::View, public platform::DragSessionClient, public ZVAppKit::ControllerReferences {
public:
    static constexpr int columns = 12;
    static constexpr int rows = 10;
    static constexpr float cellWidth = 15;
    static constexpr float cellHeight = 15;

    explicit ZVColorView(QWidget* parent = nullptr);

    ZVColorViewDelegate* delegate() const { return _delegate; }
    void setDelegate(ZVColorViewDelegate* delegate) { _delegate = delegate; }
    void clearControllerReferences() override { _delegate = nullptr; }

    // The preset of a cell (the private _colorAtX:y:); column 0..11, row 0..9.
    static platform::Color colorAtX(int x, int y);
    // The first cell, by columns and then rows, holding exactly the colour (the private
    // _colorIsInView:atX:y:).
    static bool colorIsInView(const platform::Color& color, int* column, int* row);

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    // The cell under the pointer, chosen (the private _processEvent:).
    void processEvent(const platform::Event& event);

protected:
    void dragSessionBegan(const platform::Event& press) override { processEvent(press); }
    void dragSessionMoved(const platform::Event& event) override { processEvent(event); }
    void dragSessionEnded(const platform::Event& release) override;

private:
    ZVColorViewDelegate* _delegate = nullptr;
};
