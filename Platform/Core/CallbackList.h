#pragma once

// A list of callbacks that an object calls when something happens to it (an undo
// manager's notifications, a change of the user defaults). Adding returns a token that
// removes the callback again. Callable from any thread; the callbacks run on the thread
// that calls them, outside the list's lock, so they may add and remove callbacks.

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

template <class... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token add(Callback callback)
    {
        std::lock_guard guard(m_lock);
        const Token token = ++m_lastToken;
        m_callbacks.emplace_back(token, std::move(callback));
        return token;
    }

    void remove(Token token)
    {
        std::lock_guard guard(m_lock);
        std::erase_if(m_callbacks, [token](const auto& entry) { return entry.first == token; });
    }

    void call(Args... args) const
    {
        std::vector<std::pair<Token, Callback>> callbacks;
        {
            std::lock_guard guard(m_lock);
            if (m_callbacks.empty())
                return;
            callbacks = m_callbacks;
        }
        for (const auto& entry : callbacks)
            entry.second(args...);
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<Token, Callback>> m_callbacks;
    Token m_lastToken = 0;
};

}  // namespace platform
