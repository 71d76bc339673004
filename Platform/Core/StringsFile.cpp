/*
 * Turns strings-file bytes or text into a map of keys to values, and such a map back into text.
 * Reading goes in stages: a file gives bytes, the byte-order mark picks the decoding, and a parser
 * walks the decoded text once from front to back. A failure at any stage yields no table and fills
 * in the error. Inside the parser, the functions that read a string leave their reason in a shared
 * member, which the main loop passes on with the line number. Writing uses only quoted strings and
 * escapes that the parser understands.
 */
#include <Platform/Core/StringsFile.h>

#include <QFile>
#include <QStringDecoder>

namespace platform {

namespace {

bool isBareCharacter(QChar c)
{
    // Must come before the narrowing to char, which drops the high byte: U+0141 would become 0x41
    // and pass as "A".
    if (c.unicode() >= 0x80)
        return false;
    const char a = char(c.unicode());
    return (a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9') || a == '_' || a == '.'
        || a == '-' || a == '/' || a == ':' || a == '$';
}

// The digit's value from 0 to 15 in either case ('c' gives 99 - 97 + 10 = 12), or -1 for any other
// character.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A reader over the text that remembers the line, for the error.
class Parser {
public:
    explicit Parser(QStringView text) : m_text(text) {}

    // Each round reads one entry up to its ";". The end of the text is accepted only between
    // entries, so text of nothing but spaces and comments gives an empty table, not an error.
    std::optional<StringsFile::Table> parse(Error* error)
    {
        StringsFile::Table table;
        while (true) {
            if (!skipSpaceAndComments())
                return fail(error, QStringLiteral("a comment is not closed"));
            if (atEnd())
                return table;
            std::optional<QString> key = string();
            if (!key)
                return fail(error, m_problem);
            if (!skipSpaceAndComments())
                return fail(error, QStringLiteral("a comment is not closed"));
            // Stands when no "=" follows: "OK"; maps OK to OK.
            QString value = *key;
            if (peek() == u'=') {
                ++m_pos;
                if (!skipSpaceAndComments())
                    return fail(error, QStringLiteral("a comment is not closed"));
                std::optional<QString> read = string();
                if (!read)
                    return fail(error, m_problem);
                value = *read;
                if (!skipSpaceAndComments())
                    return fail(error, QStringLiteral("a comment is not closed"));
            }
            // At the end of the text peek() gives a null character, so a last entry without its
            // ";" is refused here too.
            if (peek() != u';')
                return fail(error, QStringLiteral("\";\" expected after the entry"));
            ++m_pos;
            table.insert(*key, value);
        }
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The null character at the end equals none of the characters the callers compare with, so
    // they need no bounds check of their own.
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }

    // False when a block comment runs to the end of the text.
    bool skipSpaceAndComments()
    {
        while (!atEnd()) {
            const QChar c = m_text[m_pos];
            if (c.isSpace()) {
                ++m_pos;
            } else if (c == u'/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'/') {
                while (!atEnd() && m_text[m_pos] != u'\n' && m_text[m_pos] != u'\r')
                    ++m_pos;
            } else if (c == u'/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'*') {
                const qsizetype close = m_text.indexOf(u"*/", m_pos + 2);
                if (close < 0)
                    return false;
                m_pos = close + 2;
            } else {
                return true;
            }
        }
        return true;
    }

    // Reads a quoted string or the longest run of bare characters. An empty bare word is an error,
    // whereas "" is a valid empty string. Before nullopt is returned, m_problem holds the reason.
    std::optional<QString> string()
    {
        if (peek() == u'"')
            return quoted();
        const qsizetype start = m_pos;
        while (!atEnd() && isBareCharacter(m_text[m_pos]))
            ++m_pos;
        if (m_pos == start) {
            m_problem = atEnd() ? QStringLiteral("the text ends inside an entry") : QStringLiteral("a key or value expected");
            return std::nullopt;
        }
        return m_text.mid(start, m_pos - start).toString();
    }

    std::optional<QString> quoted()
    {
        // Steps over the opening quote, which string() has already seen.
        ++m_pos;
        QString out;
        while (true) {
            if (atEnd()) {
                m_problem = QStringLiteral("a quoted string is not closed");
                return std::nullopt;
            }
            const QChar c = m_text[m_pos++];
            if (c == u'"')
                break;
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            if (atEnd()) {
                m_problem = QStringLiteral("a quoted string is not closed");
                return std::nullopt;
            }
            const QChar e = m_text[m_pos++];
            switch (e.unicode()) {
            case u'n': out.append(u'\n'); break;
            case u't': out.append(u'\t'); break;
            case u'r': out.append(u'\r'); break;
            case u'U':
            case u'u': {
                char16_t unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int h = atEnd() ? -1 : hexValue(m_text[m_pos]);
                    if (h < 0) {
                        m_problem = QStringLiteral("\\U needs four hexadecimal digits");
                        return std::nullopt;
                    }
                    // Shifts in one digit at a time: \U0041 gives 0, 0, 4, then 4 * 16 + 1 = 65,
                    // "A".
                    unit = char16_t(unit * 16 + h);
                    ++m_pos;
                }
                out.append(QChar(unit));
                break;
            }
            // \" and \\; any other escaped character stands for itself.
            default: out.append(e); break;
            }
        }
        // A surrogate left alone by an escape would be text no encoding can hold.
        for (qsizetype i = 0; i < out.size(); ++i) {
            // Checked on the finished string, because a pair may arrive as two escapes:
            // \Ud83d\Ude00 passes, and the extra step skips its second half. A low half that comes
            // first, or a high half with no low one after it, is refused.
            if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate())
                ++i;
            else if (out[i].isSurrogate()) {
                m_problem = QStringLiteral("an unpaired surrogate");
                return std::nullopt;
            }
        }
        return out;
    }

    std::nullopt_t fail(Error* error, const QString& problem)
    {
        const qsizetype line = m_text.left(std::min(m_pos, m_text.size())).count(u'\n') + 1;
        setError(error, Error(StringsFileErrorDomain, 1,
                              {{NSLocalizedFailureReasonErrorKey,
                                QStringLiteral("The strings file is damaged at line %1: %2.").arg(line).arg(problem)}}));
        return std::nullopt;
    }

    // A view, not a copy: the text must outlive the parser.
    QStringView m_text;
    // Index of the next unread UTF-16 unit; equal to the size at the end.
    qsizetype m_pos = 0;
    QString m_problem;
};

// Error codes in this domain: 1 for text that does not parse, 2 for bytes that do not decode, 3
// for a file that cannot be opened.
std::optional<StringsFile::Table> encodingError(Error* error, const char* encoding)
{
    setError(error, Error(StringsFileErrorDomain, 2,
                          {{NSLocalizedFailureReasonErrorKey,
                            QStringLiteral("The strings file is not valid %1 text.").arg(QLatin1StringView(encoding))}}));
    return std::nullopt;
}

}  // namespace

std::optional<StringsFile::Table> StringsFile::tableWithText(QStringView text, Error* error)
{
    // The table holds its own copies of the strings, so the text is needed only during this call.
    return Parser(text).parse(error);
}

std::optional<StringsFile::Table> StringsFile::tableWithData(const QByteArray& data, Error* error)
{
    // Through uchar because plain char may be signed, and a negative value would never equal 0xFF.
    const auto byte = [&data](qsizetype i) { return uchar(data[i]); };
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    const char* name = "UTF-8";
    qsizetype skip = 0;
    if (data.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        encoding = QStringDecoder::Utf16LE;
        name = "UTF-16";
        skip = 2;
    } else if (data.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
        encoding = QStringDecoder::Utf16BE;
        name = "UTF-16";
        skip = 2;
    } else if (data.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        skip = 3;
    }
    // A UTF-16 unit takes two bytes, so an odd remainder means a cut-off unit: 5 bytes with the
    // mark leave 3.
    if (encoding != QStringDecoder::Utf8 && (data.size() - skip) % 2 != 0)
        return encodingError(error, name);
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    // The decoder's result is lazy; storing it as a QString makes the decoding run before
    // hasError() is asked.
    const QString text = decoder(QByteArrayView(data).sliced(skip));
    if (decoder.hasError())
        return encodingError(error, name);
    return tableWithText(text, error);
}

std::optional<StringsFile::Table> StringsFile::tableWithContentsOfFile(const QString& path, Error* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, Error(StringsFileErrorDomain, 3,
                              {{NSFilePathErrorKey, path}, {NSLocalizedFailureReasonErrorKey, file.errorString()}}));
        return std::nullopt;
    }
    return tableWithData(file.readAll(), error);
}

namespace {

// Control characters are padded to exactly four digits, the number quoted() reads: U+001B becomes
// \U001b. Without the padding, the characters that follow could be taken for digits.
void appendQuoted(QString& out, const QString& text)
{
    out.append(u'"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out.append(u"\\\""); break;
        case u'\\': out.append(u"\\\\"); break;
        case u'\n': out.append(u"\\n"); break;
        case u'\t': out.append(u"\\t"); break;
        case u'\r': out.append(u"\\r"); break;
        default:
            // Other control characters as escapes.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out.append(QStringLiteral("\\U%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')));
            else
                out.append(c);
        }
    }
    out.append(u'"');
}

}  // namespace

QString StringsFile::textWithTable(const Table& table)
{
    QString out;
    for (auto it = table.begin(); it != table.end(); ++it) {
        appendQuoted(out, it.key());
        out.append(u" = ");
        appendQuoted(out, it.value());
        out.append(u";\n");
    }
    return out;
}

QByteArray StringsFile::dataWithTable(const Table& table)
{
    return textWithTable(table).toUtf8();
}

}  // namespace platform
