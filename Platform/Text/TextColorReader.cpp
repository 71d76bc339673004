/*
 * Turns attribute values into RGBA colours, asking the installed reader first and the platform's
 * Color second. Both public queries share one lookup, so they agree on what counts as a colour.
 */
#include <Platform/Text/TextColorReader.h>

#include <Platform/Graphics/Color.h>

#include <memory>
#include <mutex>

namespace platform {

namespace {

std::mutex g_readerMutex;
std::shared_ptr<const TextColorReader> g_reader;

std::shared_ptr<const TextColorReader> currentReader()
{
    std::lock_guard lock(g_readerMutex);
    // Handing out a shared pointer lets the reader run outside the lock: it may call back into
    // these functions, and it stays alive if replaced meanwhile.
    return g_reader;
}

std::optional<RGBAColor> read(const Value& value)
{
    if (value.isNilOrNull())
        return std::nullopt;
    if (const auto reader = currentReader(); reader && *reader) {
        if (auto color = (*reader)(value))
            return color;
    }
    if (const Color* color = Color::fromValue(value))
        return color->rgbaColor();
    return std::nullopt;
}

}  // namespace

void setTextColorReader(TextColorReader reader)
{
    auto shared = reader ? std::make_shared<const TextColorReader>(std::move(reader)) : nullptr;
    std::lock_guard lock(g_readerMutex);
    g_reader = std::move(shared);
}

RGBAColor textColorFromValue(const Value& value, const RGBAColor& fallback)
{
    return read(value).value_or(fallback);
}

bool isTextColor(const Value& value)
{
    return read(value).has_value();
}

}  // namespace platform
