// The standard comic exported to PDF as a reader's viewer gets it: every page there, each
// picture stored once however often it is drawn, and pages 2, 6 and 10 drawn at 150 dpi
// (test-output/balloons/) for a person to look at.

#include <tests/Application/Exporters/Support/RecordingExporterSheets.h>
#include <tests/support/Files.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/TestPaths.h>
#include <tests/support/ToolRun.h>

#include <Application/Exporters/PDF/PDF_Exporter.h>

#include <bench/support/StandardComic/StandardComic.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <QSet>

#include <gtest/gtest.h>

using exportertest::RecordingExporterSheets;

namespace {

class StandardComicPDFTest : public modeltest::ModelTest {};

TEST_F(StandardComicPDFTest, EveryPictureIsOneImageObject)
{
    tfbench::StandardComicOptions options;
    options.pageCount = 20;
    auto comic = tfbench::makeStandardComic(options);
    ASSERT_TRUE(comic);
    const QString pdf = tftest::testOutputPath(QStringLiteral("export/standard-comic.pdf"));
    auto exporter = Exporter::exporterForDodud<PDF_Exporter>(comic, QStringLiteral("Standard comic"));
    auto sheets = std::make_shared<RecordingExporterSheets>();
    sheets->savePanelAnswer = ExporterSheets::SavePanelResult{1, pdf, QFileInfo(pdf).absolutePath()};
    ASSERT_TRUE(exporter->exportInWindow(sheets));

    QByteArray out;
    ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf})));
    ASSERT_TRUE(tftest::ranSuccessfully(
        tftest::runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf}), &out));
    EXPECT_EQ(out.trimmed(), "20");

    // The image objects in the file (less the soft masks of pictures with alpha, the
    // shadows), and the pictures the pages draw, each draw listed with the object it shows.
    ASSERT_TRUE(tftest::ranSuccessfully(
        tftest::runTool(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"), pdf}), &out));
    const QJsonArray parts = QJsonDocument::fromJson(out).object().value(QStringLiteral("qpdf")).toArray();
    ASSERT_EQ(parts.size(), 2);
    int images = 0;
    QSet<QString> softMasks;
    const QJsonObject objects = parts[1].toObject();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QJsonObject dict = it.value().toObject().value(QStringLiteral("stream")).toObject().value(QStringLiteral("dict")).toObject();
        if (dict.value(QStringLiteral("/Subtype")).toString() != QStringLiteral("/Image"))
            continue;
        ++images;
        if (dict.contains(QStringLiteral("/SMask")))
            softMasks.insert(dict.value(QStringLiteral("/SMask")).toString());
    }
    const qsizetype imageObjects = images - softMasks.size();
    ASSERT_TRUE(tftest::ranSuccessfully(
        tftest::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}), &out));
    QSet<int> drawn, photos;
    int photoDraws = 0;
    for (const QByteArray& line : out.split('\n').mid(2)) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        if (columns.size() <= 10 || columns[2] != "image")
            continue;
        drawn.insert(columns[10].toInt());
        // The photos are drawn whole, photoSize pixels on their longer side.
        if (std::max(columns[3].toInt(), columns[4].toInt()) == options.photoSize) {
            photos.insert(columns[10].toInt());
            ++photoDraws;
        }
    }
    EXPECT_GT(photoDraws, 2 * tfbench::StandardComicPhotoCount);   // drawn again on a page and on other pages
    EXPECT_EQ(photos.size(), tfbench::StandardComicPhotoCount);
    // No image object stands for a picture that another one already holds.
    EXPECT_EQ(imageObjects, drawn.size());

    // Pages with bursts, clouds and lettering, as a viewer draws them.
    for (const int page : {2, 6, 10}) {
        const QString stem = tftest::testOutputPath(QStringLiteral("balloons/standard-comic-page-%1").arg(page));
        EXPECT_TRUE(tftest::ranSuccessfully(tftest::runTool(
            QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), pdf, stem})));
        EXPECT_TRUE(QFileInfo::exists(stem + QStringLiteral(".png")));
    }
}

}  // namespace
