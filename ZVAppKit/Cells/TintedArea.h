#pragma once

// A view that sets the tint of the area it covers (the smooth-border, gradient and
// solid-colour views), and the lookup through which the gradient cells take the tint
// of the area they sit on.

#include <Platform/Graphics/Color.h>

class QWidget;

namespace ZVAppKit {

class TintedArea {
public:
    virtual ~TintedArea() = default;
    virtual platform::Color color() const = 0;
};

// The colour of the nearest ancestor of the control view (its parent first) that sets
// a tint; the platform's grey without one.
platform::Color tintOfAncestors(const QWidget* controlView);
// The same, with the colour to take when no ancestor sets a tint.
platform::Color tintOfAncestors(const QWidget* controlView, const platform::Color& fallback);

}  // namespace ZVAppKit
