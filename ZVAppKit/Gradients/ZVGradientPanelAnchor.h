#pragma once

// The owner of the gradient panel's interface file; the file connects it to the panel.

#include <ZVAppKit/Gradients/ZVGradientPanel.h>
#include <Platform/UI/Events/Responder.h>

#include <QPointer>


class ZVGradientPanelAnchor : public platform::Responder {
public:
    ZVGradientPanel* panel() const { return _panel; }

    QPointer<ZVGradientPanel> _panel;
};
