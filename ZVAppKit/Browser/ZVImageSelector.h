#pragma once

// An image browser that behaves like a menu of pictures: the item under the pointer is
// highlighted as the pointer moves (without sending the action), and a press picks the
// item under it, every item it is dragged over, and tells the delegate
// (didEndSelectionForImageBrowser) at the release. Each pick sends the action to the
// target when the target answers it.
//
// Labels are centred and wrapped in a strip 25 points high under the picture.

#include <ZVAppKit/Browser/ZVImageBrowser.h>

#include <Platform/UI/Events/DragSessionClient.h>

class ZVImageSelector : public ZVImageBrowser, public platform::DragSessionClient {
public:
    explicit ZVImageSelector(QWidget* parent = nullptr);

    platform::ValueMap cellLabelAttributes() const override;
    platform::ValueMap selectedCellLabelAttributes() const override;
    platform::Rect rectForLabel(const QString& label, const platform::Rect& cell, const platform::Rect& imageRect,
                                std::size_t index) const override;

    void mouseDown(const platform::Event& event) override;
    void mouseMoved(const platform::Event& event) override;
    void mouseUp(const platform::Event&) override {}
    void performClick();
    bool mouseOver() const { return _mouseOver; }

protected:
    void dragSessionBegan(const platform::Event&) override {}
    void dragSessionMoved(const platform::Event& event) override;
    void dragSessionEnded(const platform::Event& release) override;
    void dragSessionCancelled() override;

private:
    platform::ValueMap _commonSetCellAttribs(platform::ValueMap attributes) const;

    bool _mouseOver = false;
};
