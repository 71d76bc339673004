#pragma once

// Writes an attributed string as RTF, the way the platform hands rich text to files and
// other programs. The output is 7-bit: characters beyond ASCII are written as \uN with a
// "?" fallback (\uc1), so the bytes are the same under any locale. No document
// attributes are written (no \info, no page set-up, no default font).
//
// What is written: per run the font (\f into a font table of PostScript names, \fs in
// half points, \b and \i from the font's traits), \ul, \ulth, \uldb or \ulnone, and the
// foreground colour (\cf into a colour table of 8-bit RGB, whose entry 0 is "auto");
// per paragraph \pard, the alignment (\ql \qc \qr \qj; natural writes none) and the tab
// stops (\tqc \tqr \tqdec, \txN in twips) of the paragraph style at its start. Tabs,
// line separators and paragraph separators are \tab, \line and \par. Other attributes
// are not written.

#include <Platform/Text/AttributedString.h>

#include <QByteArray>

namespace platform {

class RTFWriter {
public:
    // The whole string as RTF.
    static QByteArray RTFFromAttributedString(const AttributedString& string);
    // The characters of `range` only (std::out_of_range beyond the string).
    static QByteArray RTFFromRange(const AttributedString& string, Range range);
};

}  // namespace platform
