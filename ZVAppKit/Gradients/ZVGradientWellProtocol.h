#pragma once

// What the gradient panel edits: a well (the gradient wells, the halftone preview)
// that holds a gradient, is observable under "gradient" (its runtime object) and
// gives up being the panel's well when told. The panel sends its action to the
// well's responder; the wells answer "gradientChanged:" by taking the sender's
// gradient (GradientSender).

#include <Platform/Core/Object.h>
#include <Platform/UI/Events/Responder.h>

#include <QString>

#include <memory>

class ZVGradient;

inline const QString ZVGradientChangedAction = QStringLiteral("gradientChanged:");

namespace ZVAppKit {

// What sends a gradient to a well (the gradient panel, the palettes).
class GradientSender {
public:
    virtual ~GradientSender() = default;
    virtual std::shared_ptr<ZVGradient> gradient() const = 0;
};

}  // namespace ZVAppKit

class ZVGradientWellProtocol {
public:
    virtual ~ZVGradientWellProtocol() = default;
    virtual std::shared_ptr<ZVGradient> gradient() const = 0;
    virtual void deactivate() = 0;
    // The object to observe for "gradient".
    virtual platform::Object& gradientObservable() = 0;
    // The target of the panel's action.
    virtual platform::Responder& gradientTarget() = 0;
    // gradientChanged: — takes the sender's gradient and writes it back through the
    // well's "gradient" binding.
    virtual void gradientChanged(const ZVAppKit::GradientSender& sender) = 0;
};
