#include "PDFTestSupport.h"

#include <Platform/Graphics/PDFContext.h>

#include <QColor>
#include <QFile>
#include <QProcess>

#include <cstdlib>

namespace pdftest {

ToolResult runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput()};
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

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
    if (runTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), path, qdf})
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
    text.replace(at, from.size(), to);
    if (!writeFile(qdf, text))
        return false;
    const ToolResult fixed = runTool(QStringLiteral("fix-qdf"), {qdf});
    QFile::remove(qdf);
    return fixed.exitCode == 0 && writeFile(path, fixed.output);
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

}  // namespace pdftest
