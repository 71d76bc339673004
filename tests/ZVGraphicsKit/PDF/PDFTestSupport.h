#pragma once

// Fixtures for the PDF picture and conversion tests: files written by the test, PDF
// pages drawn with the platform's PDF context, page boxes and rotation set with qpdf,
// and peer tools run with a time limit.

#include <Platform/Core/Geometry.h>

#include <QByteArray>
#include <QRgb>
#include <QString>
#include <QStringList>

namespace pdftest {

struct ToolResult {
    int exitCode = -1;   // -1 when the tool could not be run or did not end in time
    QByteArray output;
};
ToolResult runTool(const QString& program, const QStringList& arguments);

bool writeFile(const QString& path, const QByteArray& bytes);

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

// Pixels within a tolerance (0..255 per channel).
bool near(QRgb a, QRgb b, int tolerance = 8);

}  // namespace pdftest
