/*
 * Builds the XML of a comic by joining byte strings, then packs it with its pictures into one
 * archive. Small helpers format numbers, frames, settings and colors; the stylesheet and page
 * builders nest their output, and makeLegacyComicXML wraps the result in the document element.
 * Elements point at one another by oid and at styles by name, so an oid or style name changed in
 * one place must change where it is referred to. Nothing here reads a clock or a random source, so
 * the same arguments give the same XML.
 */
#include "LegacyComicGenerator.h"

#include <ZVFoundation/Archive/ZVTarchive.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tfbench {

namespace {

// Six significant digits, without trailing zeros and with a point as decimal separator whatever
// the locale: 0.05 * 2 gives "0.1" and 595 gives "595". A value of a million or more would switch
// to exponent form.
QByteArray n(double value)
{
    return QByteArray::number(value, 'g', 6);
}

// Starts with a space, so it can follow the closing quote of the attribute before it.
QByteArray frame(double x, double y, double w, double h)
{
    return " x=\"" + n(x) + "\" y=\"" + n(y) + "\" w=\"" + n(w) + "\" h=\"" + n(h) + "\"";
}

// The value goes in verbatim, which lets color() and the font element nest inside a setting. Plain
// text passed here must therefore already be valid XML, with no bare "&" or "<".
QByteArray setting(const QByteArray& name, const QByteArray& value)
{
    return "<setting name=\"" + name + "\">" + value + "</setting>";
}

QByteArray color(double r, double g, double b)
{
    return "<color r=\"" + n(r) + "\" g=\"" + n(g) + "\" b=\"" + n(b) + "\" a=\"1\"/>";
}

// Defines the names that page() refers to: Sky and Night for panels, Shout for the balloon, Boom
// for the lettering and Framed for a picture. The settings ahead of the first styles group belong
// to no named style.
QByteArray stylesheet()
{
    return "<stylesheet>" + setting("Cell.FrameWidth", "3") + setting("Bubble.ShadowYOffset", "0.2")
        + setting("Caption.BackgroundColor", color(1, 1, 0.8))
        + "<styles name=\"Cell\"><style name=\"Sky\">" + setting("Cell.BackgroundColor", color(0.5, 0.7, 1))
        + setting("Cell.GradientFillColor", color(1, 1, 1)) + setting("Cell.DrawGradient", "1") + setting("Cell.GradientAngle", "90.0")
        + "</style><style name=\"Night\">" + setting("Cell.BackgroundColor", color(0.1, 0.1, 0.3)) + "</style></styles>"
        + "<styles name=\"Bubble\"><style name=\"Shout\">" + setting("Bubble.FrameWidth", "4")
        + setting("Bubble.Font", "<font name=\"ComicNeue-Bold\" size=\"16\" family=\"Comic Neue\" style=\"normal\" weight=\"bold\"/>")
        + "</style></styles>"
        + "<styles name=\"SFX\"><style name=\"Boom\">" + setting("SFX.FrameWidth", "10") + setting("SFX.MultiStroke", "2")
        + setting("SFX.AltColor", color(1, 0.8, 0)) + "</style></styles>"
        + "<styles name=\"Image\"><style name=\"Framed\">" + setting("Image.DrawFrame", "1") + setting("Image.DrawShadow", "1")
        + "</style></styles></stylesheet>";
}

// Writes 14 elements inside the page element: four panels, three pictures, two bubbles, their
// balloon and tail, two captions and one lettering. So 200 pages hold 2,800 of them.
QByteArray page(int number, const QStringList& pictures)
{
    // The page number in the prefix keeps oids unique across the comic: the first panel of page 12
    // is "p12_c0".
    const QByteArray p = "p" + QByteArray::number(number) + "_";
    QByteArray e;
    // Four panels: the first of a drawn outline.
    const double panels[4][4] = {{36, 440, 250, 370}, {306, 440, 253, 370}, {36, 36, 250, 380}, {306, 36, 253, 380}};
    for (int i = 0; i < 4; ++i) {
        const auto& r = panels[i];
        e += "<element type=\"panel\" oid=\"" + p + "c" + QByteArray::number(i) + "\"" + frame(r[0], r[1], r[2], r[3]) + ">";
        // Panels 1 and 3 take Sky and panel 2 takes Night; panel 0 names no style.
        e += i % 2 ? "<style name=\"Sky\"/>" : (i == 2 ? "<style name=\"Night\"/>" : "");
        if (i == 0) {
            e += "<attributes>" + setting("irregular", "1") + "</attributes><points count=\"8\">";
            // The corners of panel 0 alternate with the middles of its sides, which are pushed out
            // by 10: the side at y 440 bulges to 430 and the one at x 286 to 296. The outline thus
            // reaches beyond the frame written above; change both together.
            const double xs[8] = {36, 161, 286, 296, 286, 161, 36, 26};
            const double ys[8] = {440, 430, 440, 625, 810, 820, 810, 625};
            for (int k = 0; k < 8; ++k)
                e += "<point x=\"" + n(xs[k]) + "\" y=\"" + n(ys[k]) + "\"/>";
            e += "</points>";
        }
        e += "</element>";
    }
    // A picture in each of three panels.
    for (int i = 0; i < 3; ++i) {
        const auto& r = panels[i];
        // The page number shifts the choice, so neighbouring pages start with different pictures:
        // of four, page 1 takes indexes 1, 2, 3 and page 2 takes 2, 3, 0. The empty check also
        // guards the remainder against division by zero.
        const QByteArray name = pictures.isEmpty() ? QByteArray("missing.jpg") : pictures[(number + i) % pictures.size()].toUtf8();
        // The picture sits 10 inside its panel on all sides, so panel 0 (36, 440, 250, 370) gives
        // 46, 450, 230, 350. Its clipSource is the oid of that same panel, built exactly as in the
        // loop above.
        e += "<element type=\"image\" oid=\"" + p + "i" + QByteArray::number(i) + "\"" + frame(r[0] + 10, r[1] + 10, r[2] - 20, r[3] - 20)
            + (i == 1 ? "><style name=\"Framed\"/>" : ">") + "<attributes>" + setting("clipSource", p + "c" + QByteArray::number(i))
            + setting("clip", "1") + setting("imageName", name) + setting("imagePath", "/Users/artist/Pictures/" + name)
            + setting("maintainAspectRatio", "1") + setting("brightness", n(0.05 * i)) + "</attributes></element>";
    }
    // A bubble listed before its balloon, the balloon, a second bubble and a tail.
    const QByteArray b = p + "B";
    // Both bubbles name the balloon's oid as their master; bubble 0 is speech and bubble 1 is
    // thought.
    const auto bubble = [&](int k, double x, double y, const QByteArray& text) {
        return "<element type=\"subballoon\" oid=\"" + p + "b" + QByteArray::number(k) + "\"" + frame(x, y, 150, 80) + "><attributes>"
            + setting("master", b) + setting("type", k ? "thought" : "speech")
            + "</attributes><text><tspan style=\"font: 13 ComicNeue-Regular normal normal Comic Neue; text-align: center\">" + text
            + "</tspan></text></element>";
    };
    // This master refers forward to an element not yet written, so a reader has to resolve it
    // after the balloon has been read.
    e += bubble(0, 330, 300, "Page " + QByteArray::number(number) + " - where is everyone?");
    e += "<element type=\"balloon\" oid=\"" + b + "\"><style name=\"Shout\"/><attributes>" + setting("type", "speech")
        + setting("hmargin", "4") + "</attributes></element>";
    e += bubble(1, 380, 210, "Over here!");
    e += "<element type=\"balloontail\" oid=\"" + p + "t\" x=\"320\" y=\"250\"><attributes>" + setting("master", b) + "</attributes></element>";
    // Two captions of styled text.
    for (int i = 0; i < 2; ++i)
        e += "<element type=\"caption\" oid=\"" + p + "k" + QByteArray::number(i) + "\"" + frame(50 + 260 * i, 760, 220, 40)
            + "><attributes>" + setting("hmargin", "3") + "</attributes><text>"
              "<tspan style=\"font: 12 'DejaVuSans-Bold' normal bold 'DejaVu Sans'; tab-stops: 36-L 72-C\">Meanwhile</tspan>"
              "<tspan style=\"color: 0.2 0.2 0.2 1; letter-spacing: 0.5\">, on page "
            + QByteArray::number(number) + "...</tspan></text></element>";
    // Lettering bent through its six points.
    e += "<element type=\"lettering\" oid=\"" + p + "l\"" + frame(330, 120, 200, 80) + " angle=\"8\"><style name=\"Boom\"/><attributes>"
        + setting("text", "BOOM!") + setting("font", "48 PlanetBenson2 normal normal Planet Benson 2") + "</attributes><points>"
        + "<point x=\"-100\" y=\"40\"/><point x=\"100\" y=\"50\"/><point x=\"100\" y=\"-40\"/><point x=\"-100\" y=\"-50\"/>"
          "<point x=\"0\" y=\"55\"/><point x=\"0\" y=\"-55\"/></points></element>";
    return "<element type=\"page\" oid=\"" + p + "page\" x=\"0\" y=\"0\" w=\"595\" h=\"842\"><elements>" + e + "</elements></element>\n";
}

}  // namespace

// Pages are numbered from 1, and a count of zero leaves an empty pages element. The page size set
// here matches the 595 by 842 that page() writes.
QByteArray makeLegacyComicXML(int pageCount, const QStringList& pictureNames)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dodud>\n" + stylesheet() + "\n<attributes>"
        + setting("pageName", "A4") + setting("pageSize", "{595, 842}") + setting("portraitMode", "1")
        + setting("gridInterval", "10") + setting("leftMargin", "18.0") + setting("rightMargin", "18.0")
        + setting("topMargin", "18.0") + setting("bottomMargin", "18.0") + "</attributes>\n<pages>\n";
    for (int i = 1; i <= pageCount; ++i)
        xml += page(i, pictureNames);
    return xml + "</pages>\n</dodud>\n";
}

bool writeLegacyComicArchive(const QString& archivePath, int pageCount, const QStringList& picturePaths)
{
    // The staging folder is deleted on return, whether or not the packing succeeded.
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir(folder.path()).mkdir(QStringLiteral("Images")))
        return false;
    QStringList names;
    for (const QString& path : picturePaths) {
        const QString name = QFileInfo(path).fileName();
        // QFile::copy neither creates folders nor overwrites, so Images is made first, and two
        // pictures sharing a file name make the whole call return false.
        if (!QFile::copy(path, folder.filePath(QStringLiteral("Images/") + name)))
            return false;
        // Bare file names, in the order given, are what the XML refers to.
        names << name;
    }
    QFile main(folder.filePath(QStringLiteral("DodudData.tfc")));
    if (!main.open(QIODevice::WriteOnly) || main.write(makeLegacyComicXML(pageCount, names)) < 0)
        return false;
    // Closing flushes the buffered XML to disk; packing before that could archive a truncated
    // file.
    main.close();
    return ZVTarchive::archivePath(folder.path(), archivePath, nullptr, nullptr);
}

}  // namespace tfbench
