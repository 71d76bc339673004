#pragma once

// The base of the kit's bindable views: a custom-drawn view with key-value coding,
// observation and bindings (KeyValueHost). Subclasses answer their keys and name the
// bindings they expose.

#include <Platform/UI/Bindings/KeyValueHost.h>
#include <Platform/UI/Views/View.h>

class ZVBindableView : public platform::View, public platform::KeyValueHost {
public:
    explicit ZVBindableView(QWidget* parent = nullptr) : platform::View(parent) {}
};
