#include <ZVFoundation/XML/detail/XMLTextStream.h>

#include <ZVFoundation/XML/detail/GzipMember.h>

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZVFoundation {

namespace {

constexpr qsizetype GzipHeaderAndTrailerSize = 18;
constexpr size_t InflateStep = 64 * 1024;

bool isGzipMagic(const unsigned char* bytes, qint64 available)
{
    return available >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
}

// Reads up to `size` bytes at `offset`, retrying interrupted and partial reads; the
// count read, or -1.
ssize_t readAt(int fd, char* buffer, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

}  // namespace

// What a gzip file's stream reads from: the whole compressed file and the inflater
// over it.
struct XMLTextStream::Source {
    QByteArray raw;
    z_stream zs{};
    bool inflaterReady = false;
    qint64 length = 0;       // of the text
    qint64 position = 0;     // in the text
    bool memberEnded = false;
    bool failed = false;
    bool measured = false;   // seeked to the end without reading there
    // The common case, whole members and nothing after them, is inflated at once when
    // the file is opened (several times faster than zlib's steps) and then served from
    // `whole`.
    QByteArray whole;

    ~Source()
    {
        if (inflaterReady)
            inflateEnd(&zs);
    }

    const unsigned char* rawBytes() const { return reinterpret_cast<const unsigned char*>(raw.constData()); }
    qint64 rawLeft() const { return qint64(zs.avail_in); }

    void rewind()
    {
        position = 0;
        memberEnded = false;
        failed = false;
        measured = false;
        inflateReset(&zs);
        zs.next_in = const_cast<Bytef*>(rawBytes());
        zs.avail_in = uInt(raw.size());
    }

    // Inflates into `buffer` until it is full or the last member ends; gzip itself
    // appends members, and they follow each other in the text.
    ssize_t inflateInto(char* buffer, size_t size)
    {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = uInt(size);
        while (zs.avail_out > 0 && !memberEnded) {
            const int status = inflate(&zs, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                if (isGzipMagic(zs.next_in, rawLeft()))
                    inflateReset(&zs);
                else
                    memberEnded = true;
            } else if (status != Z_OK) {
                failed = true;
                return -1;
            }
        }
        return ssize_t(size - zs.avail_out);
    }

    // True when the text is in `whole`: whole members, each of the length its trailer
    // gives and with its checksum right, and no byte after them. Tried when the file is
    // opened, since a text of several members is longer than the last trailer says.
    bool inflateWhole(qint64 maximumSize)
    {
        QByteArray text;
        if (!inflateGzipMembers(raw, maximumSize, &text))
            return false;
        whole = std::move(text);
        length = qint64(whole.size());
        return true;
    }

    ssize_t read(char* buffer, size_t size)
    {
        if (failed)
            return -1;
        const size_t wanted = size_t(std::min<qint64>(qint64(size), length - position));
        if (wanted == 0)
            return 0;
        if (!whole.isNull()) {
            std::memcpy(buffer, whole.constData() + position, wanted);
            position += qint64(wanted);
            if (position == length)
                memberEnded = true;
            return ssize_t(wanted);
        }
        const ssize_t n = inflateInto(buffer, wanted);
        if (n < 0) {
            failed = true;
            return -1;
        }
        position += n;
        return n;
    }

    // Whether the text ends where the parser stopped reading.
    bool endsAtPosition()
    {
        if (failed || measured || position != length)
            return false;
        if (!whole.isNull())
            return true;   // the member, its trailer and the end of the file were checked
        // The last member may still have its trailer (length and checksum) to check.
        char extra;
        while (!memberEnded) {
            zs.next_out = reinterpret_cast<Bytef*>(&extra);
            zs.avail_out = 1;
            const int status = inflate(&zs, Z_NO_FLUSH);
            if (zs.avail_out == 0 || (status != Z_OK && status != Z_STREAM_END))
                return false;   // more text, or damage
            if (status == Z_STREAM_END) {
                if (isGzipMagic(zs.next_in, rawLeft()))
                    return false;   // another member: its text is more than the trailer said
                memberEnded = true;
            }
        }
        return true;
    }
};

XMLTextStream::XMLTextStream() = default;

XMLTextStream::~XMLTextStream()
{
    if (m_file)
        std::fclose(m_file);
}

bool XMLTextStream::open(const QString& path, qint64 maximumSize)
{
    // Only a regular file is opened: opening a pipe would take what its writer sends
    // away from the ordinary reading that follows.
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    unsigned char magic[2];
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maximumSize) {
        ::close(fd);
        return false;
    }
    m_length = qint64(st.st_size);
    if (!ZVXMLFile::isCompressedPath(path) || readAt(fd, reinterpret_cast<char*>(magic), 2, 0) != 2 || !isGzipMagic(magic, 2)) {
        // Plain text: the parser reads the file itself, straight into its buffer.
        m_file = ::fdopen(fd, "r");
        if (!m_file)
            ::close(fd);
        return m_file != nullptr;
    }
    // The whole compressed file, then the text's length: of the whole members, else the
    // one its trailer gives.
    auto source = std::make_unique<Source>();
    const bool read = st.st_size >= GzipHeaderAndTrailerSize
                      && (source->raw.resize(qsizetype(st.st_size)), readAt(fd, source->raw.data(), size_t(st.st_size), 0) == st.st_size);
    ::close(fd);
    if (!read)
        return false;
    const unsigned char* trailer = source->rawBytes() + source->raw.size() - 4;
    source->length = qint64(trailer[0]) | qint64(trailer[1]) << 8 | qint64(trailer[2]) << 16 | qint64(trailer[3]) << 24;
    if (!source->inflateWhole(maximumSize) && source->length > maximumSize)
        return false;
    if (inflateInit2(&source->zs, 15 + 16) != Z_OK)
        return false;
    source->inflaterReady = true;
    source->rewind();
    const cookie_io_functions_t functions{&XMLTextStream::readText, nullptr, &XMLTextStream::seekText, nullptr};
    m_file = fopencookie(source.get(), "r", functions);
    if (!m_file)
        return false;
    // A C stream of our own passes everything through its buffer: one the size of the
    // inflater's steps, which stays in the cache.
    std::setvbuf(m_file, nullptr, _IOFBF, InflateStep);
    m_length = source->length;
    m_source = std::move(source);
    return true;
}

bool XMLTextStream::readWholeText()
{
    if (!m_file)
        return false;
    if (m_source)
        return m_source->endsAtPosition();
    // Plain text: the parser read the length it measured; that must be the length
    // the file had when it was opened, and the file must end there.
    return std::ftell(m_file) == m_length && std::fgetc(m_file) == EOF && !std::ferror(m_file);
}

ssize_t XMLTextStream::readText(void* cookie, char* buffer, size_t size)
{
    return static_cast<Source*>(cookie)->read(buffer, size);
}

int XMLTextStream::seekText(void* cookie, off64_t* offset, int whence)
{
    // Only what a parser asks to measure and start the text: its length, its current
    // position, and back to the start.
    Source* source = static_cast<Source*>(cookie);
    if (*offset == 0 && whence == SEEK_SET) {
        source->rewind();
        return 0;
    }
    if (*offset == 0 && whence == SEEK_END) {
        source->position = source->length;
        source->measured = true;
        *offset = source->length;
        return 0;
    }
    if (*offset == 0 && whence == SEEK_CUR) {
        *offset = source->position;
        return 0;
    }
    errno = EINVAL;
    return -1;
}

}  // namespace ZVFoundation
