#pragma once

// A dump filter (ZVDebugSetFilter): an object is dumped when the message `selector`,
// sent to the object's value at `keyPath` with `value` as its argument, answers
// `result`; also when that value is nil, the key path is not defined for the object's
// class, or the value does not answer the message.

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class ZVDebugObjectKeyPathFilter : public platform::Object {
public:
    // The message: its answer read as a 32-bit number (0 for one that answers nothing),
    // or nothing when the receiver does not answer it. A message without an argument
    // ignores `argument`.
    using Selector = std::function<std::optional<std::int32_t>(const platform::Value& receiver, const platform::Value& argument)>;

    ZVDebugObjectKeyPathFilter(QString keyPath, Selector selector, platform::Value value, std::int32_t result);

    virtual bool debug_shouldDumpObject(const platform::Object& object) const;

private:
    QString m_keyPath;
    Selector m_selector;
    platform::Value m_value;
    std::int32_t m_result;
};
