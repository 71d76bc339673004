#pragma once

// What the PDF and printing tests share: the three-page sample comic with speech
// balloons, scripts of pages in the script font, and the peer tools' views of a PDF.

#include <tests/ZVDodudKit/Model/Pages/SampleComic.h>

#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>

#include <Platform/Text/AttributedString.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace printtest {

// The sample comic; its first two pages carry a balloon each (kBalloonTexts), the third
// a picture element of the cat photo (180 × 120 pixels) in a 240 × 160 point frame.
struct BalloonComic {
    BalloonComic();
    pagetest::SampleComic sample;
    std::shared_ptr<Image> picture;
    std::shared_ptr<Dodud> comic() const { return sample.comic(); }
};
inline const QStringList kBalloonTexts = {QStringLiteral("Look out below!"), QStringLiteral("Who left the cat here?")};

// A script of pages "PAGE 1", "PAGE 2" … each followed by its body, in the script font
// at the size.
platform::AttributedString scriptText(const QStringList& pageBodies, double fontSize = 12);
// The script font at the size.
platform::ValueMap scriptAttributes(double fontSize);

std::shared_ptr<ScriptMetaData> metaData(const QString& title, const QString& issue, const QString& series,
                                         const QString& author, const QString& copyright = QString());

// pdftotext -layout of one page (one-based) or of all (0).
QString pdfText(const QString& path, int page = 0);
// The words pdftotext -bbox finds on a page (one-based), with their boxes in points from
// the page's top-left corner.
struct Word {
    QString text;
    platform::Rect box;
};
QList<Word> pdfWords(const QString& path, int page);
// pdfinfo's value of a field ("Pages", "Page size").
QString pdfInfo(const QString& path, const QString& field, int page = 0);
// The rows of pdfimages -list below its header, each split into columns.
QList<QStringList> pdfImages(const QString& path);

}  // namespace printtest
