/*
 * Runs the built Vectorsmith program as a separate process on EPS and PostScript files, then
 * checks its exit status, its two output streams and the PDF it leaves. Failing runs are compared
 * with fixed texts. Good ones are handed to qpdf, pdfinfo and Ghostscript, so those tools must be
 * installed for the tests to pass. Files are written to a temporary folder that goes with the
 * fixture.
 */
#include <tests/support/TestPaths.h>
#include <tests/support/ToolRun.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

using namespace tftest;

ToolResult vectorsmith(const QStringList& args)
{
    return runTool(tftest::buildPath(QStringLiteral("bin/Vectorsmith")), args);
}

const QString kStar = tftest::sourcePath(QStringLiteral("tests/fixtures/vectorsmith/star.eps"));

class VectorsmithTest : public ::testing::Test {
protected:
    QString tmp(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(VectorsmithTest, FailuresGiveTheFixedTextsAndStatus255)
{
    QFile bad(tmp(QStringLiteral("bad.ps")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("%!PS\nthisoperatordoesnotexist\nshowpage\n");
    bad.close();

    // PostScript is a program: it may not touch files beyond its input and output.
    const QString victim = tmp(QStringLiteral("victim.txt"));
    QFile hostile(tmp(QStringLiteral("hostile.ps")));
    ASSERT_TRUE(hostile.open(QIODevice::WriteOnly));
    // The path takes the place of %1, while the % of the header stays because no digit follows it.
    // The program then opens the victim for writing and puts a word in it.
    hostile.write(QStringLiteral("%!PS\n(%1) (w) file (owned) writestring\nshowpage\n").arg(victim).toUtf8());
    hostile.close();

    // Too few arguments fail without a word. When input and output are both unusable, both lines
    // are expected, so the consumer is still tried after the provider has failed.
    const struct {
        QStringList args;
        QByteArray err;
    } cases[] = {
        {{}, ""},
        {{kStar}, ""},
        {{tmp(QStringLiteral("missing.eps")), tmp(QStringLiteral("o.pdf"))}, "Couldn't create eps provider\n"},
        {{kStar, tmp(QStringLiteral("no/such/folder/o.pdf"))}, "Couldn't create pdf consumer\n"},
        {{tmp(QStringLiteral("missing.eps")), tmp(QStringLiteral("no/such/o.pdf"))},
         "Couldn't create eps provider\nCouldn't create pdf consumer\n"},
        {{bad.fileName(), tmp(QStringLiteral("bad.pdf"))}, "EPS conversion failed!\n"},
        {{hostile.fileName(), tmp(QStringLiteral("hostile.pdf"))}, "EPS conversion failed!\n"},
    };
    for (const auto& c : cases) {
        const ToolResult r = vectorsmith(c.args);
        // An exit status keeps eight bits, so a main that returns -1 is also seen here as 255.
        EXPECT_EQ(r.exitCode, 255) << c.args.join(u' ').toStdString();
        EXPECT_EQ(r.error, c.err) << c.args.join(u' ').toStdString();
        // Standard output is checked just for the runs without two paths; a conversion may print
        // interpreter messages there, as the next test shows.
        if (c.args.size() < 2) {
            EXPECT_TRUE(r.output.isEmpty());
        }
    }
    // The failure text alone would not prove that the file was never created.
    EXPECT_FALSE(QFile::exists(victim));
}

TEST_F(VectorsmithTest, InterpreterNotesBecomeMessages)
{
    QFile bad(tmp(QStringLiteral("bad.ps")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("%!PS\nthisoperatordoesnotexist\n");
    bad.close();
    const ToolResult r = vectorsmith({bad.fileName(), tmp(QStringLiteral("bad.pdf"))});
    EXPECT_TRUE(r.output.startsWith("\nMessage: ")) << r.output.constData();
    // "undefined" is PostScript's own error name for an operator it does not know.
    EXPECT_TRUE(r.output.contains("undefined")) << r.output.constData();
}

// Paths are taken literally: non-ASCII letters, a leading dash, a percent sign.
TEST_F(VectorsmithTest, ConvertsAndWritesAValidPdfForAnyPath)
{
    // On Ghostscript's command line a leading dash starts a switch, a leading @ names a file of
    // arguments, and %d in an output name becomes a page number. None of that may happen to these
    // names.
    const QString names[][2] = {
        {QStringLiteral("star.eps"), QStringLiteral("star.pdf")},
        {QStringLiteral("étoile 星.eps"), QStringLiteral("résultat 結果.pdf")},
        {QStringLiteral("-dNOSAFER.eps"), QStringLiteral("100%d.pdf")},
        {QStringLiteral("@args.eps"), QStringLiteral("@out.pdf")},
    };
    for (const auto& n : names) {
        const QString in = tmp(n[0]), out = tmp(n[1]);
        ASSERT_TRUE(QFile::copy(kStar, in));
        // Relative names reach the program with their first character intact; a full path would
        // hide the dash or @ behind a slash.
        const ToolResult r = runTool(tftest::buildPath(QStringLiteral("bin/Vectorsmith")), {n[0], n[1]},   // relative paths
                                     {.workingDirectory = dir.path()});
        ASSERT_TRUE(r.ran);
        EXPECT_EQ(r.exitCode, 0) << n[0].toStdString() << r.error.constData();
        ASSERT_TRUE(QFileInfo(out).size() > 0) << n[1].toStdString();
        EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).exitCode, 0);
        const ToolResult info = runTool(QStringLiteral("pdfinfo"), {out});
        // The page has the size of the drawing and not of a default sheet of paper.
        EXPECT_TRUE(info.output.contains("Page size:       120 x 80 pts")) << info.output.constData();
        // The two are the input and the output. Both are removed at the end of the round, so the
        // count holds for the next pair too.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "nothing else is written";
        QFile::remove(in);
        QFile::remove(out);
    }
}

// The PDF looks like Ghostscript's own rendering of the EPS.
TEST_F(VectorsmithTest, RendersLikeTheEps)
{
    const QString pdf = tmp(QStringLiteral("star.pdf"));
    ASSERT_EQ(vectorsmith({kStar, pdf}).exitCode, 0);
    const QString fromEps = tmp(QStringLiteral("eps.png")), fromPdf = tmp(QStringLiteral("pdf.png"));
    // At 72 dots per inch one point is one pixel, so the page of 120 x 80 points gives an image of
    // 120 x 80.
    const QStringList common = {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r72")};
    // EPSCrop cuts the page to the EPS bounding box; the PDF already carries its own page size.
    ASSERT_EQ(runTool(QStringLiteral("gs"), common + QStringList{QStringLiteral("-dEPSCrop"), QStringLiteral("-sOutputFile=") + fromEps, kStar}).exitCode, 0);
    ASSERT_EQ(runTool(QStringLiteral("gs"), common + QStringList{QStringLiteral("-sOutputFile=") + fromPdf, pdf}).exitCode, 0);
    const QImage a(fromEps), b(fromPdf);
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), QSize(120, 80));
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            // The three channel differences are added, so 20 in each is still accepted and 21 in
            // each is not.
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60)
                ++differing;
        }
    // One percent of 120 * 80 is 96, so at most 95 pixels may differ.
    EXPECT_LT(differing, a.width() * a.height() / 100) << "pixels that differ";
    // The drawing is there: red box corner and blue star centre.
    EXPECT_EQ(a.pixelColor(15, 80 - 15), QColor(255, 0, 0));
    // Two blank images would also agree, hence fixed colours. PostScript counts y from the bottom
    // and QImage from the top, so a height of 15 is row 65.
    EXPECT_EQ(b.pixelColor(15, 80 - 15), QColor(255, 0, 0));
    EXPECT_EQ(b.pixelColor(60, 80 - 40).blue(), 255);
}

}  // namespace
