#pragma once

// Locale-free number text. Every number written to or read from a file, a pasteboard
// or a protocol goes through these functions, never through printf, scanf or strtod,
// whose decimal separator follows the process locale. The digits are those the C
// formats give in the "C" locale.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace platform::numbertext {

QByteArray formatInt(std::int64_t value);             // "%d", "%ld", "%lld"
QByteArray formatUInt(std::uint64_t value);           // "%u", "%lu", "%llu"
QByteArray formatGeneral(double value, int precision = 6);  // "%g", "%.9g", "%.17g"
QByteArray formatFixed(double value, int precision = 6);    // "%f", "%.Nf"

// The same texts written into `buffer`, which holds at least FormatBufferSize
// characters, without allocating; each returns the length of the text.
constexpr int FormatBufferSize = 64;
int formatInt(char* buffer, std::int64_t value);
int formatUInt(char* buffer, std::uint64_t value);
int formatGeneral(char* buffer, double value, int precision = 6);

inline QString intString(std::int64_t v) { return QString::fromLatin1(formatInt(v)); }
inline QString generalString(double v, int precision = 6) { return QString::fromLatin1(formatGeneral(v, precision)); }
inline QString fixedString(double v, int precision = 6) { return QString::fromLatin1(formatFixed(v, precision)); }

// Parsing takes the whole text (after leading and trailing white space) or fails.
std::optional<std::int64_t> parseInt(QByteArrayView text);
std::optional<std::uint64_t> parseUInt(QByteArrayView text);
std::optional<double> parseDouble(QByteArrayView text);

// Reads a number at the start of `text` the way strtod does (leading white space,
// optional sign, decimal or exponent form, "inf", "nan"); returns the number and sets
// `consumed` to the characters used, 0 when there is no number.
double scanDouble(QByteArrayView text, qsizetype* consumed);

// Reads a decimal integer at the start of `text` the way strtoll and strtoull do
// (leading white space, optional sign, digits), saturating at the type's limits;
// strtoull's '-' negates modulo 2^64. `consumed` as for scanDouble.
std::int64_t scanInt(QByteArrayView text, qsizetype* consumed = nullptr);
std::uint64_t scanUInt(QByteArrayView text, qsizetype* consumed = nullptr);

}  // namespace platform::numbertext
