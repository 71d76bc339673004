#include <Platform/Core/NumberText.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace platform::numbertext {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isSpace(text[b]))
        ++b;
    while (e > b && isSpace(text[e - 1]))
        --e;
    return text.sliced(b, e - b);
}

// The C formats spell non-finite numbers this way; to_chars spells them the same,
// but keep it explicit.
std::optional<QByteArray> nonFinite(double value)
{
    if (std::isnan(value))
        return QByteArray(std::signbit(value) ? "-nan" : "nan");
    if (std::isinf(value))
        return QByteArray(value < 0 ? "-inf" : "inf");
    return std::nullopt;
}

// "%.{precision}g" of a value that is the nearest double to a decimal of at most three
// places and at most `precision` significant digits (and at least 0.001, so no exponent):
// most of a comic's coordinates and sizes. Those digits are the decimal's own, since
// rounding the double to `precision` digits lands on it, so they are written directly;
// to_chars' general form rounds correctly in every case and is several times slower.
// -1 for any other value.
int formatShortDecimal(char* buffer, double value, int precision)
{
    constexpr double powers[] = {1, 10, 100, 1000, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (precision < 1 || precision > 15)
        return -1;
    const double magnitude = std::fabs(value);
    if (!(magnitude < powers[precision]))
        return -1;   // also NaN
    char* out = buffer;
    if (std::signbit(value))
        *out++ = '-';
    if (magnitude == 0) {
        *out++ = '0';
        return int(out - buffer);
    }
    for (int places = 0; places <= 3; ++places) {
        const double scaled = magnitude * powers[places];
        if (!(scaled < powers[precision]))
            return -1;
        if (scaled != std::floor(scaled) || scaled / powers[places] != magnitude)
            continue;
        std::uint64_t digits = std::uint64_t(scaled);
        int shown = places;
        while (shown > 0 && digits % 10 == 0) {
            digits /= 10;
            --shown;
        }
        const std::uint64_t unit = std::uint64_t(powers[shown]);
        out = std::to_chars(out, buffer + FormatBufferSize, digits / unit).ptr;
        if (shown > 0) {
            *out++ = '.';
            std::uint64_t fraction = digits % unit;
            for (int i = shown - 1; i >= 0; --i) {
                out[i] = char('0' + fraction % 10);
                fraction /= 10;
            }
            out += shown;
        }
        return int(out - buffer);
    }
    return -1;
}

}  // namespace

int formatInt(char* buffer, std::int64_t value)
{
    return int(std::to_chars(buffer, buffer + FormatBufferSize, value).ptr - buffer);
}

int formatUInt(char* buffer, std::uint64_t value)
{
    return int(std::to_chars(buffer, buffer + FormatBufferSize, value).ptr - buffer);
}

int formatGeneral(char* buffer, double value, int precision)
{
    if (!std::isfinite(value)) {
        const auto s = nonFinite(value);
        std::memcpy(buffer, s->constData(), size_t(s->size()));
        return int(s->size());
    }
    if (const int n = formatShortDecimal(buffer, value, precision == 0 ? 1 : precision); n >= 0)
        return n;
    auto r = std::to_chars(buffer, buffer + FormatBufferSize, value, std::chars_format::general, precision == 0 ? 1 : precision);
    return int(r.ptr - buffer);
}

QByteArray formatInt(std::int64_t value)
{
    char buf[FormatBufferSize];
    return QByteArray(buf, formatInt(buf, value));
}

QByteArray formatUInt(std::uint64_t value)
{
    char buf[FormatBufferSize];
    return QByteArray(buf, formatUInt(buf, value));
}

QByteArray formatGeneral(double value, int precision)
{
    char buf[FormatBufferSize];
    return QByteArray(buf, formatGeneral(buf, value, precision));
}

QByteArray formatFixed(double value, int precision)
{
    if (auto s = nonFinite(value))
        return *s;
    // Large magnitudes need up to 309 integral digits.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    return QByteArray(buf, r.ptr - buf);
}

std::optional<std::int64_t> parseInt(QByteArrayView text)
{
    QByteArrayView t = trimmed(text);
    if (!t.isEmpty() && t[0] == '+')
        t = t.sliced(1);
    std::int64_t v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || t.isEmpty())
        return std::nullopt;
    return v;
}

std::optional<std::uint64_t> parseUInt(QByteArrayView text)
{
    QByteArrayView t = trimmed(text);
    if (!t.isEmpty() && t[0] == '+')
        t = t.sliced(1);
    std::uint64_t v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || t.isEmpty())
        return std::nullopt;
    return v;
}

double scanDouble(QByteArrayView text, qsizetype* consumed)
{
    qsizetype i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars takes neither a leading '+' nor, for a '-', anything but the digits
    // after it; read the magnitude and apply the sign ourselves.
    double v = 0;
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument || r.ptr == text.data() + i) {
        if (consumed)
            *consumed = 0;
        return 0;
    }
    if (r.ec == std::errc::result_out_of_range) {
        // Like strtod: overflow gives infinity, underflow zero.
        const QByteArray digits(text.data() + i, r.ptr - (text.data() + i));
        const bool huge = digits.contains('e') || digits.contains('E') ? !digits.contains("e-") && !digits.contains("E-") : true;
        v = huge ? HUGE_VAL : 0.0;
    }
    if (consumed)
        *consumed = (r.ptr - text.data());
    return negative ? -v : v;
}

std::optional<double> parseDouble(QByteArrayView text)
{
    const QByteArrayView t = trimmed(text);
    qsizetype used = 0;
    const double v = scanDouble(t, &used);
    if (used == 0 || used != t.size())
        return std::nullopt;
    return v;
}

namespace {

// The sign and the magnitude of a leading integer; the magnitude saturates at 2^64 - 1.
struct LeadingInteger {
    bool negative = false;
    std::uint64_t magnitude = 0;
    bool overflow = false;
    qsizetype end = 0;   // 0 when there are no digits
};

LeadingInteger scanLeadingInteger(QByteArrayView text)
{
    LeadingInteger r;
    qsizetype i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        r.negative = text[i++] == '-';
    const char* begin = text.data() + i;
    const char* end = text.data() + text.size();
    if (begin == end || *begin < '0' || *begin > '9')
        return r;
    auto parsed = std::from_chars(begin, end, r.magnitude);
    if (parsed.ec == std::errc::result_out_of_range) {
        r.overflow = true;
        r.magnitude = std::numeric_limits<std::uint64_t>::max();
    }
    r.end = parsed.ptr - text.data();
    return r;
}

}  // namespace

std::int64_t scanInt(QByteArrayView text, qsizetype* consumed)
{
    const LeadingInteger r = scanLeadingInteger(text);
    if (consumed)
        *consumed = r.end;
    constexpr std::uint64_t limit = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (r.negative)
        return r.magnitude > limit ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(r.magnitude);
    return r.magnitude > limit ? std::numeric_limits<std::int64_t>::max() : std::int64_t(r.magnitude);
}

std::uint64_t scanUInt(QByteArrayView text, qsizetype* consumed)
{
    const LeadingInteger r = scanLeadingInteger(text);
    if (consumed)
        *consumed = r.end;
    if (r.overflow)
        return std::numeric_limits<std::uint64_t>::max();
    return r.negative ? std::uint64_t(0) - r.magnitude : r.magnitude;
}

}  // namespace platform::numbertext
