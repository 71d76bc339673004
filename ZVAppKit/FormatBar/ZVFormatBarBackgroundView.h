#pragma once

// The format bar's background: a grey strip (darker while its window is main) with a
// light line along the top and a dark one along the bottom, whose controls are spread
// over its width with gaps of 5 to 15 points. It repaints when its window's main status
// changes.
//
// Main thread only.

#include <Platform/Core/Object.h>
#include <Platform/Graphics/Color.h>
#include <Platform/UI/Views/View.h>

#include <QString>

#include <memory>

class ZVFormatBarBackgroundView : public platform::View {
public:
    explicit ZVFormatBarBackgroundView(QWidget* parent = nullptr);
    ~ZVFormatBarBackgroundView() override;

    // Measures the controls as they were placed: the narrowest width at which they fit
    // with gaps of 5. Called once the interface file has placed them.
    void awakeFromNib();
    float minWidth() const { return _minWidth; }

    virtual platform::Color backgroundColor() const;
    platform::Color color() const { return backgroundColor(); }

    // Spreads the controls over a new width (nothing for the same width).
    void layoutSubviewsForWidth(double width);

    void drawRect(const platform::Rect& dirtyRect) override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool windowIsMain() const;
    void startObservingWindow();
    void stopObservingWindow();

    float _minWidth = 5;
    int m_laidOutWidth = -1;
    QString m_category;
    std::shared_ptr<platform::Object> m_resignMainObserver;
    std::shared_ptr<platform::Object> m_becomeMainObserver;
};
