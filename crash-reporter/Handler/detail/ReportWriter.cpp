/*
 * Formats text and numbers with plain loops and collects them in the object's fixed buffer. The
 * number and padding methods all end in text(s, length), which empties the buffer through flush
 * whenever it is full. What is left goes out in the destructor, so the writer must end before its
 * descriptor is closed.
 */
#include <crash-reporter/Handler/detail/ReportWriter.h>

#include <cerrno>
#include <unistd.h>

namespace tumblewire {

ReportWriter& ReportWriter::text(const char* s)
{
    std::size_t length = 0;
    while (s[length])
        ++length;
    return text(s, length);
}

ReportWriter& ReportWriter::text(const char* s, std::size_t length)
{
    // Text longer than the free space is split over several rounds, so its length has no limit.
    while (length > 0) {
        if (m_used == sizeof m_buffer)
            flush();
        std::size_t n = sizeof m_buffer - m_used;
        if (n > length)
            n = length;
        for (std::size_t i = 0; i < n; ++i)
            m_buffer[m_used + i] = s[i];
        m_used += n;
        s += n;
        length -= n;
    }
    return *this;
}

ReportWriter& ReportWriter::padded(const char* s, std::size_t width)
{
    std::size_t length = 0;
    while (s[length])
        ++length;
    text(s, length);
    for (; length < width; ++length)
        text(" ", 1);
    return *this;
}

ReportWriter& ReportWriter::decimal(std::uint64_t value, int minimumDigits)
{
    char digits[24];
    int n = 0;
    // Digits come out last first and are reversed below. The loop runs at least once, so 0 gives
    // "0"; 7 with minimumDigits 3 gives "007". minimumDigits must not exceed 24, the size of the
    // arrays.
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0 || n < minimumDigits);
    char out[24];
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    return text(out, std::size_t(n));
}

ReportWriter& ReportWriter::signedDecimal(std::int64_t value)
{
    if (value < 0) {
        text("-", 1);
        // Subtracting as unsigned also gives the right magnitude for the smallest 64-bit value,
        // which has no positive counterpart.
        return decimal(std::uint64_t(0) - std::uint64_t(value));
    }
    return decimal(std::uint64_t(value));
}

ReportWriter& ReportWriter::hex(std::uint64_t value, int digits)
{
    static const char hexDigits[] = "0123456789abcdef";
    if (digits > 16)
        digits = 16;
    char reversed[16];
    int n = 0;
    do {
        reversed[n++] = hexDigits[value & 0xf];
        value >>= 4;
    } while (value != 0 || n < digits);
    char out[18] = {'0', 'x'};
    for (int i = 0; i < n; ++i)
        out[2 + i] = reversed[n - 1 - i];
    return text(out, std::size_t(n) + 2);
}

void ReportWriter::flush()
{
    std::size_t done = 0;
    while (done < m_used) {
        const ssize_t n = ::write(m_fd, m_buffer + done, m_used - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    // After a failed write the rest is dropped, so that text always finds room again and cannot
    // loop forever.
    m_used = 0;
}

std::size_t copyText(char* destination, std::size_t size, const char* source)
{
    if (size == 0)
        return 0;
    std::size_t n = 0;
    while (n + 1 < size && source[n]) {
        destination[n] = source[n];
        ++n;
    }
    destination[n] = '\0';
    return n;
}

}  // namespace tumblewire
