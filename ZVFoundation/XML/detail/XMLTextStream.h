#pragma once

// The text of an XML object-graph file as a C stream whose length is known before it is
// read, for a parser that measures its input, allocates one buffer and reads the text
// into it (tinyxml2's LoadFile). The text then reaches the parser's buffer without a
// buffer of ours in between: a plain file is read straight into it, a gzip stream is
// inflated straight into it (its length is the one the gzip trailer states).
//
// The stream is only a faster way to the same text. A file whose length cannot be known
// up front is not opened, and a read that did not end exactly at the end of the text (a
// trailer that does not give the length, several gzip members, damage, a file that
// changed) says so afterwards: the caller then reads the file with ZVXMLFile::read,
// which also reports every failure.

#include <ZVFoundation/XML/ZVXMLFile.h>

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <memory>

namespace ZVFoundation {

class XMLTextStream {
public:
    XMLTextStream();
    ~XMLTextStream();
    XMLTextStream(const XMLTextStream&) = delete;
    XMLTextStream& operator=(const XMLTextStream&) = delete;

    // True when the file is open and the length of its text is known and at most
    // `maximumSize`: a regular file of plain text, or a regular file holding a gzip
    // stream when the path says gzip.
    bool open(const QString& path, qint64 maximumSize = ZVXMLFile::MaximumDocumentSize);

    // The stream: seeking to its end gives the length, seeking back to the start
    // starts the text again. Null when not open.
    FILE* file() const { return m_file; }

    // After the parser has read the length it measured: true when that was exactly the
    // whole text, and (compressed) the stream is complete and sound.
    bool readWholeText();

private:
    struct Source;
    static ssize_t readText(void* cookie, char* buffer, size_t size);
    static int seekText(void* cookie, off64_t* offset, int whence);

    std::unique_ptr<Source> m_source;
    FILE* m_file = nullptr;
    qint64 m_length = 0;   // of the text, when the file was opened
};

}  // namespace ZVFoundation
