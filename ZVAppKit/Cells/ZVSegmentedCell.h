#pragma once

// A segmented cell over a rounded background of its own colour: white (or the colour
// set) while enabled, grey (or the disabled colour set) while disabled. The
// application's segmented controls use a subclass of it.

#include <Platform/Graphics/Color.h>
#include <Platform/UI/Controls/SegmentedCell.h>

#include <mutex>
#include <optional>

class ZVSegmentedCell : public platform::SegmentedCell {
public:
    std::optional<platform::Color> backgroundColor() const;
    void setBackgroundColor(std::optional<platform::Color> color);
    std::optional<platform::Color> disabledBackgroundColor() const;
    void setDisabledBackgroundColor(std::optional<platform::Color> color);

    void drawWithFrame(const platform::Rect& frame, QWidget* view) override;

private:
    mutable std::mutex m_lock;   // the two colours are atomic properties
    std::optional<platform::Color> _backgroundColor;
    std::optional<platform::Color> _disabledBackgroundColor;
};
