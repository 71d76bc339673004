#pragma once

// The grid of preset gradients of the gradient palettes: 12 columns and 10 rows of
// 15 x 15-point cells (180 x 150 points), row 0 at the top; cell (x, y) shows preset
// x + 12 y. The presets are the ".gradient" files of the resource folder "gradients",
// in the folder's order; the grid is filled up with dark grey. A press and every drag
// step choose the preset under the pointer; the release ends the choice.

#include <ZVAppKit/Additions/NSView+ZVAdditions.h>

#include <Platform/UI/Events/DragSessionClient.h>
#include <Platform/UI/Views/View.h>

#include <memory>
#include <vector>

class ZVGradient;
class ZVGradientsViewDelegate;

class ZVGradientsView : public platform::View,
                        public platform::DragSessionClient,
                        public ZVAppKit::ControllerReferences {
public:
    static constexpr int columns = 12;
    static constexpr int rows = 10;
    static constexpr float cellWidth = 15;
    static constexpr float cellHeight = 15;

    // Loads the presets.
    explicit ZVGradientsView(QWidget* parent = nullptr);

    ZVGradientsViewDelegate* delegate() const { return _delegate; }
    void setDelegate(ZVGradientsViewDelegate* delegate) { _delegate = delegate; }
    void clearControllerReferences() override { _delegate = nullptr; }

    // The presets as read, padded to 120 entries with one-stop dark grey gradients.
    static std::vector<std::shared_ptr<ZVGradient>> loadGradients();
    const std::vector<std::shared_ptr<ZVGradient>>& gradients() const { return _gradients; }
    // The preset of a cell; past the end of the list, one shared gradient without stops.
    const std::shared_ptr<ZVGradient>& gradientAtX(int x, int y) const;
    // The first cell, by columns and then rows, whose preset equals the gradient.
    bool gradientIsInView(const ZVGradient& gradient, int* column, int* row) const;

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    void processEvent(const platform::Event& event);

protected:
    void dragSessionBegan(const platform::Event& press) override { processEvent(press); }
    void dragSessionMoved(const platform::Event& event) override { processEvent(event); }
    void dragSessionEnded(const platform::Event& release) override;

private:
    ZVGradientsViewDelegate* _delegate = nullptr;
    std::vector<std::shared_ptr<ZVGradient>> _gradients;
};
