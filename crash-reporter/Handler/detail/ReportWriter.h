#pragma once

// Text output for the crash handler: async-signal-safe (no allocation, no locks, no
// locale), buffered in place and written to a file descriptor.

#include <cstddef>
#include <cstdint>

namespace tumblewire {

class ReportWriter {
public:
    explicit ReportWriter(int fd) : m_fd(fd) {}
    ~ReportWriter() { flush(); }
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    ReportWriter& text(const char* s);
    ReportWriter& text(const char* s, std::size_t length);
    // Pads with spaces to `width` characters (the text is never cut).
    ReportWriter& padded(const char* s, std::size_t width);
    ReportWriter& decimal(std::uint64_t value, int minimumDigits = 1);
    ReportWriter& signedDecimal(std::int64_t value);
    // "0x" and `digits` lower-case hex digits (more when the value needs them).
    ReportWriter& hex(std::uint64_t value, int digits = 16);
    void flush();

private:
    char m_buffer[2048];
    std::size_t m_used = 0;
    int m_fd;
};

// Copies at most size - 1 bytes and terminates; answers the copied length.
std::size_t copyText(char* destination, std::size_t size, const char* source);

}  // namespace tumblewire
