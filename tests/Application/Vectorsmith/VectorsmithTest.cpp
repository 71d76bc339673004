#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct ProcessResult {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

ProcessResult run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

ProcessResult vectorsmith(const QStringList& args)
{
    return run(QStringLiteral(VECTORSMITH_PATH), args);
}

const QString kStar = QStringLiteral(TF_FIXTURES_DIR "/vectorsmith/star.eps");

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
    hostile.write(QStringLiteral("%!PS\n(%1) (w) file (owned) writestring\nshowpage\n").arg(victim).toUtf8());
    hostile.close();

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
        const ProcessResult r = vectorsmith(c.args);
        EXPECT_EQ(r.status, 255) << c.args.join(u' ').toStdString();
        EXPECT_EQ(r.err, c.err) << c.args.join(u' ').toStdString();
        if (c.args.size() < 2) {
            EXPECT_TRUE(r.out.isEmpty());
        }
    }
    EXPECT_FALSE(QFile::exists(victim));
}

TEST_F(VectorsmithTest, InterpreterNotesBecomeMessages)
{
    QFile bad(tmp(QStringLiteral("bad.ps")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("%!PS\nthisoperatordoesnotexist\n");
    bad.close();
    const ProcessResult r = vectorsmith({bad.fileName(), tmp(QStringLiteral("bad.pdf"))});
    EXPECT_TRUE(r.out.startsWith("\nMessage: ")) << r.out.constData();
    EXPECT_TRUE(r.out.contains("undefined")) << r.out.constData();
}

// Paths are taken literally: non-ASCII letters, a leading dash, a percent sign.
TEST_F(VectorsmithTest, ConvertsAndWritesAValidPdfForAnyPath)
{
    const QString names[][2] = {
        {QStringLiteral("star.eps"), QStringLiteral("star.pdf")},
        {QStringLiteral("étoile 星.eps"), QStringLiteral("résultat 結果.pdf")},
        {QStringLiteral("-dNOSAFER.eps"), QStringLiteral("100%d.pdf")},
        {QStringLiteral("@args.eps"), QStringLiteral("@out.pdf")},
    };
    for (const auto& n : names) {
        const QString in = tmp(n[0]), out = tmp(n[1]);
        ASSERT_TRUE(QFile::copy(kStar, in));
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(VECTORSMITH_PATH), {n[0], n[1]});   // relative paths
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << n[0].toStdString() << p.readAllStandardError().constData();
        ASSERT_TRUE(QFileInfo(out).size() > 0) << n[1].toStdString();
        EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).status, 0);
        const ProcessResult info = run(QStringLiteral("pdfinfo"), {out});
        EXPECT_TRUE(info.out.contains("Page size:       120 x 80 pts")) << info.out.constData();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "nothing else is written";
        QFile::remove(in);
        QFile::remove(out);
    }
}

// The PDF looks like Ghostscript's own rendering of the EPS.
TEST_F(VectorsmithTest, RendersLikeTheEps)
{
    const QString pdf = tmp(QStringLiteral("star.pdf"));
    ASSERT_EQ(vectorsmith({kStar, pdf}).status, 0);
    const QString fromEps = tmp(QStringLiteral("eps.png")), fromPdf = tmp(QStringLiteral("pdf.png"));
    const QStringList common = {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r72")};
    ASSERT_EQ(run(QStringLiteral("gs"), common + QStringList{QStringLiteral("-dEPSCrop"), QStringLiteral("-sOutputFile=") + fromEps, kStar}).status, 0);
    ASSERT_EQ(run(QStringLiteral("gs"), common + QStringList{QStringLiteral("-sOutputFile=") + fromPdf, pdf}).status, 0);
    const QImage a(fromEps), b(fromPdf);
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), QSize(120, 80));
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60)
                ++differing;
        }
    EXPECT_LT(differing, a.width() * a.height() / 100) << "pixels that differ";
    // The drawing is there: red box corner and blue star centre.
    EXPECT_EQ(a.pixelColor(15, 80 - 15), QColor(255, 0, 0));
    EXPECT_EQ(b.pixelColor(15, 80 - 15), QColor(255, 0, 0));
    EXPECT_EQ(b.pixelColor(60, 80 - 40).blue(), 255);
}

}  // namespace
