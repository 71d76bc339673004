#pragma once

// A scroll view framed by a 2-point line in the edge colour, drawn over its outer edge
// (above the clip view and the scrollers, which keep their places).

#include <Platform/UI/Scrolling/ScrollView.h>

class TFScrollView : public platform::ScrollView {
public:
    explicit TFScrollView(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_border = nullptr;
};
