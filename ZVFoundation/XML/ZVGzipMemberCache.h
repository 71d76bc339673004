#pragma once

// A text compressed as one gzip member per stretch, which keeps the last text's stretches
// and their members: a stretch of the next text with exactly the same bytes takes its
// member as it is instead of being compressed again. Any gzip reader reads the members as
// the one text. Reuse is decided by comparing the bytes only, so the file always inflates
// to exactly the text given; an unchanged comic saved again compresses only the stretches
// that changed (its revision entry and view settings).
//
// Stretches end before a marker (the start of an element that repeats, such as a page),
// at least `minimumStretch` bytes apart, so that an edit changes only the stretches it
// falls in as long as the text before them keeps its length and bytes.

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

class ZVGzipMemberCache {
public:
    explicit ZVGzipMemberCache(QByteArray marker, qsizetype minimumStretch = 32 * 1024);

    // The gzip file of `text`; null when the compressor cannot start.
    QByteArray compress(QByteArrayView text);

    // Of the last compress: the members made and the members taken from the one before.
    qsizetype stretchCount() const { return qsizetype(m_stretches.size()); }
    qsizetype reusedCount() const { return m_reused; }

private:
    struct Stretch {
        QByteArray text;
        QByteArray member;
    };
    // Where each stretch of `text` begins (the first at 0).
    std::vector<qsizetype> stretchStarts(QByteArrayView text) const;

    QByteArray m_marker;
    qsizetype m_minimumStretch;
    std::vector<Stretch> m_stretches;
    qsizetype m_reused = 0;
};
