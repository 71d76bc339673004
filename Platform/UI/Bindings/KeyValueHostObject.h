#pragma once

// The runtime object of a KeyValueHost: every key goes to the host while it lives.

#include <Platform/UI/Bindings/Bindable.h>

namespace platform {

class KeyValueHost;

class KeyValueHostObject final : public Bindable {
public:
    explicit KeyValueHostObject(KeyValueHost* host) : m_host(host) {}

    KeyValueHost* host() const { return m_host; }
    void detachHost() { m_host = nullptr; }

    QStringList exposedBindings() const override;
    Value valueForUndefinedKey(QStringView key) const override;
    void setValueForUndefinedKey(const Value& value, QStringView key) override;

private:
    KeyValueHost* m_host;
};

}  // namespace platform
