/*
 * Cuts a text at marker positions and joins one gzip member per piece into the result. compress
 * gets the cuts from stretchStarts, looks up each piece among those of the last successful call,
 * and deflates only the ones it does not find. The new pieces then replace the old as the basis
 * for the next call.
 */
#include <ZVFoundation/XML/ZVGzipMemberCache.h>

#include <ZVFoundation/XML/detail/GzipMember.h>

#include <QHash>

#include <algorithm>
#include <cstring>

// At least 1, because a step of 0 would find the same marker again without end.
ZVGzipMemberCache::ZVGzipMemberCache(QByteArray marker, qsizetype minimumStretch)
    : m_marker(std::move(marker)), m_minimumStretch(std::max<qsizetype>(1, minimumStretch))
{
}

std::vector<qsizetype> ZVGzipMemberCache::stretchStarts(QByteArrayView text) const
{
    std::vector<qsizetype> starts{0};
    if (m_marker.isEmpty())
        return starts;
    // With a minimum of 10 and markers at 4, 12, 18 and 30, the starts are 0, 12 and 30. The last
    // stretch may be shorter than the minimum.
    for (qsizetype from = m_minimumStretch; from < text.size();) {
        const qsizetype at = text.indexOf(QByteArrayView(m_marker), from);
        if (at < 0)
            break;
        starts.push_back(at);
        from = at + m_minimumStretch;
    }
    return starts;
}

QByteArray ZVGzipMemberCache::compress(QByteArrayView text)
{
    // The last text's stretches by length: a stretch of the same length is compared byte
    // by byte, and only an equal one gives its member.
    QMultiHash<qsizetype, const Stretch*> byLength;
    for (const Stretch& stretch : m_stretches)
        byLength.insert(stretch.text.size(), &stretch);
    const auto sameAs = [&byLength](QByteArrayView piece) -> const Stretch* {
        for (auto it = byLength.constFind(piece.size()); it != byLength.cend() && it.key() == piece.size(); ++it)
            if (std::memcmp((*it)->text.constData(), piece.data(), size_t(piece.size())) == 0)
                return *it;
        return nullptr;
    };

    const std::vector<qsizetype> starts = stretchStarts(text);
    std::vector<Stretch> made;
    made.reserve(starts.size());
    qsizetype reused = 0, size = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        const QByteArrayView piece = text.sliced(starts[i], end - starts[i]);
        Stretch stretch;
        if (const Stretch* same = sameAs(piece)) {
            stretch = *same;   // shared, not copied
            ++reused;
        } else {
            // A deep copy, since the view's bytes belong to the caller and must outlast this call.
            stretch.text = piece.toByteArray();
            stretch.member = ZVFoundation::deflateGzipMember(piece);
            if (stretch.member.isNull())
                return QByteArray();
        }
        size += stretch.member.size();
        made.push_back(std::move(stretch));
    }
    QByteArray out;
    out.reserve(size);
    for (const Stretch& stretch : made)
        out.append(stretch.member);
    // Replaced only now: byLength points into the old stretches, and a failed deflate must leave
    // them and the counts unchanged.
    m_stretches = std::move(made);
    m_reused = reused;
    return out;
}
