/*
 * Builds the comics, scripts and metadata that print tests feed to the exporter, then reads the
 * resulting PDF back through command-line tools. The reading helpers share one path: assemble
 * arguments, run the tool, collect its standard output in a byte array and parse that as UTF-8
 * text. A tool that does not succeed is recorded as a test failure, but the helper still goes on
 * and returns what it can parse.
 */
#include "PrintTestSupport.h"

#include <tests/support/TestPaths.h>
#include <tests/support/ToolRun.h>
#include <tests/ZVDodudKit/Model/Balloons/BalloonTestSupport.h>

#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

#include <Platform/Text/Font.h>
#include <Platform/Text/TextAttributes.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace platform;

namespace printtest {

// Needs at least three pages in the sample: indexes 0 and 1 take the balloons, index 2 the
// picture.
BalloonComic::BalloonComic()
{
    const platform::Point places[] = {platform::Point(460, 95), platform::Point(440, 560)};
    for (int i = 0; i < 2; ++i) {
        auto balloon = Balloon::balloonWithTypeStyleAndText(0, balloontest::balloonStyle(14), kBalloonTexts[i]);
        comic()->addElementToElement(balloon, sample.pages[std::size_t(i)]);
        balloon->moveToPoint(places[i]);
        balloon->relayoutText();
    }
    // The photo the sample's shapes are filled with, as a picture element of its own.
    QImage cat(tftest::sourcePath(QStringLiteral("tests/fixtures/model/chelsea.jpg")));
    // 2835 dots per metre × 0.0254 is about 72 dots per inch, so one pixel counts as about one
    // point.
    cat.setDotsPerMeterX(2835);
    cat.setDotsPerMeterY(2835);
    const std::shared_ptr<ImageHandle> photo = sample.pictures.add(cat, QStringLiteral("chelsea-picture.png"));
    picture = std::make_shared<Image>(Size(240, 160), Stylesheet::defaultStyleForType(QStringLiteral("Image")));
    picture->setImageHandle(photo);
    picture->setCenter(platform::Point(180, 600));
    comic()->addElementToElement(picture, sample.pages[2]);
}

ValueMap scriptAttributes(double fontSize)
{
    ValueMap attributes = Script::defaultScriptTypingAttributes();
    const Font font = Font::fromValue(attributes.value(NSFontAttributeName));
    EXPECT_FALSE(font.isNull()) << "the script font is not installed";
    // Replaces just the font; the other default typing attributes stay as they were.
    attributes.insert(NSFontAttributeName, font.withSize(fontSize).toValue());
    return attributes;
}

AttributedString scriptText(const QStringList& pageBodies, double fontSize)
{
    QString text;
    // The number goes in before the body, so a percent sign in a body is not taken for a
    // placeholder. Bodies "One." and "Two." give "PAGE 1\nOne.\n\nPAGE 2\nTwo.\n\n"; an empty list
    // gives empty text.
    for (qsizetype i = 0; i < pageBodies.size(); ++i)
        text += QStringLiteral("PAGE %1\n%2\n\n").arg(i + 1).arg(pageBodies[i]);
    return AttributedString(text, scriptAttributes(fontSize));
}

std::shared_ptr<ScriptMetaData> metaData(const QString& title, const QString& issue, const QString& series,
                                         const QString& author, const QString& copyright)
{
    auto data = std::make_shared<ScriptMetaData>();
    data->setTitle(title);
    data->setIssue(issue);
    data->setSeries(series);
    data->setAuthor(author);
    data->setCopyright(copyright);
    return data;
}

QString pdfText(const QString& path, int page)
{
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The closing dash sends the text to standard output instead of a file beside the PDF.
    arguments << path << QStringLiteral("-");
    QByteArray out;
    EXPECT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("pdftotext"), arguments), &out));
    return QString::fromUtf8(out);
}

QList<Word> pdfWords(const QString& path, int page)
{
    QByteArray out;
    EXPECT_TRUE(tftest::ranSuccessfully(
        tftest::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                                      QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")}),
        &out));
    QList<Word> words;
    // Expects the four attributes in this order and without minus signs. The text is kept as the
    // markup has it, so entities are not decoded.
    const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = word.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        // The tool gives two corners, Rect takes an origin and a size: xMin 72 and xMax 100 become
        // x 72, width 28.
        words.push_back({m.captured(5), Rect(x0, y0, m.captured(3).toDouble() - x0, m.captured(4).toDouble() - y0)});
    }
    return words;
}

QString pdfInfo(const QString& path, const QString& field, int page)
{
    QStringList arguments;
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    arguments << path;
    QByteArray out;
    EXPECT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("pdfinfo"), arguments), &out));
    // With a page, the field is just what follows the number: "size" for page 2 gives "Page 2
    // size:". Simplifying both this and the output line makes the number's padding irrelevant, and
    // the colon keeps a field from matching a longer name.
    const QString prefix = page > 0 ? QStringLiteral("Page %1 %2:").arg(page, 4).arg(field).simplified() : field + u':';
    for (const QString& line : QString::fromUtf8(out).split(u'\n')) {
        if (line.simplified().startsWith(prefix))
            return line.simplified().mid(prefix.size()).trimmed();
    }
    // A null string tells the caller that no line carried the field.
    return QString();
}

QList<QStringList> pdfImages(const QString& path)
{
    QByteArray out;
    EXPECT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}), &out));
    QList<QStringList> rows;
    // Trimming drops the final newline, which would otherwise add a row with one empty column.
    const QStringList lines = QString::fromUtf8(out).trimmed().split(u'\n');
    // Starts at 2 to pass over the column titles and the dashed rule; with empty output the loop
    // does not run.
    for (qsizetype i = 2; i < lines.size(); ++i)
        rows.push_back(lines[i].simplified().split(u' '));
    return rows;
}

}  // namespace printtest
