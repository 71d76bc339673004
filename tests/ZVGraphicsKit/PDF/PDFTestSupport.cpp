/*
 * Makes PDF fixtures: one function draws a page of four coloured rectangles meeting at a split
 * point, the other patches a PDF's text through qpdf and fix-qdf. Both report failure as false,
 * and the edit overwrites its input only after fix-qdf has succeeded.
 */
#include "PDFTestSupport.h"

#include <tests/support/Files.h>
#include <tests/support/ToolRun.h>

#include <Platform/Graphics/PDFContext.h>

#include <QColor>
#include <QFile>

namespace pdftest {

bool writeQuadrantPage(const QString& path, double w, double h, platform::Point split)
{
    auto pdf = platform::PDFContext::createForFile(path, platform::Rect(0, 0, w, h));
    if (!pdf)
        return false;
    pdf->beginPage();
    const struct {
        platform::Rect rect;
        QRgb colour;
    } quadrants[] = {
        {{0, 0, split.x, split.y}, kBottomLeft},
        {{split.x, 0, w - split.x, split.y}, kBottomRight},
        {{0, split.y, split.x, h - split.y}, kTopLeft},
        {{split.x, split.y, w - split.x, h - split.y}, kTopRight},
    };
    for (const auto& q : quadrants) {
        const QColor c = QColor::fromRgb(q.colour);
        pdf->setFillColor(platform::RGBAColor(c.redF(), c.greenF(), c.blueF(), 1));
        pdf->fillRect(q.rect);
    }
    pdf->endPage();
    return pdf->close();
}

bool editPDFText(const QString& path, const QByteArray& from, const QByteArray& to)
{
    const QString qdf = path + QStringLiteral(".qdf");
    // Without object streams, objects stay readable as plain text, so the search below can find
    // them.
    if (tftest::runTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), path, qdf})
            .exitCode != 0)
        return false;
    QFile in(qdf);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = in.readAll();
    in.close();
    const qsizetype at = text.indexOf(from);
    if (at < 0)
        return false;
    // The new text may differ in length, which shifts the offsets that fix-qdf then recomputes.
    text.replace(at, from.size(), to);
    if (!tftest::writeFile(qdf, text))
        return false;
    const tftest::ToolResult fixed = tftest::runTool(QStringLiteral("fix-qdf"), {qdf});
    QFile::remove(qdf);
    // The repaired PDF is what fix-qdf prints, so its captured output becomes the file.
    return fixed.exitCode == 0 && tftest::writeFile(path, fixed.output);
}

}  // namespace pdftest
