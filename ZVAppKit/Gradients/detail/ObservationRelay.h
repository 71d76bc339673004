#pragma once

// A runtime object that observes for a class that is no runtime object itself (a
// window, a view): every change it is told of goes to a function.

#include <Platform/Core/Object.h>

#include <functional>

namespace ZVAppKit::detail {

class ObservationRelay final : public platform::Object {
public:
    using Handler = std::function<void(QStringView keyPath, platform::Object* object, const platform::KeyValueChange&)>;
    explicit ObservationRelay(Handler handler) : m_handler(std::move(handler)) {}

    void observeValueForKeyPath(QStringView keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void*) override
    {
        if (m_handler)
            m_handler(keyPath, object, change);
    }

private:
    Handler m_handler;
};

}  // namespace ZVAppKit::detail
