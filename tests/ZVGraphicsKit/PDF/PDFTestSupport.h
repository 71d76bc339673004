#pragma once

// Fixtures for the PDF picture and conversion tests: PDF pages drawn with the
// platform's PDF context, page boxes and rotation set with qpdf.

#include <Platform/Core/Geometry.h>

#include <QByteArray>
#include <QRgb>
#include <QString>
#include <QStringList>

namespace pdftest {

// The colours of the quadrants of a test page, in the page's own space (y up).
inline constexpr QRgb kBottomLeft = qRgb(255, 0, 0);
inline constexpr QRgb kBottomRight = qRgb(0, 255, 0);
inline constexpr QRgb kTopLeft = qRgb(0, 0, 255);
inline constexpr QRgb kTopRight = qRgb(255, 255, 0);

// A one-page PDF with the media box (0, 0, w, h) filled with the four quadrants (split
// at `split`, page coordinates), drawn as vectors. False when it could not be written.
bool writeQuadrantPage(const QString& path, double w, double h, platform::Point split);

// Rewrites the PDF at `path` through qpdf's editable form: the first `from` in its text
// becomes `to`, then fix-qdf repairs the offsets. False when `from` is not there or a
// tool fails.
bool editPDFText(const QString& path, const QByteArray& from, const QByteArray& to);

}  // namespace pdftest
