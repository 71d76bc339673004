/*
 * Builds font values from a shared installed face and a size, and turns them into Qt fonts for
 * drawing and measuring. The factories get a face from the font database and meet in fontWithFace,
 * which settles the size and gives a null font when there is no face. The raw font comes from
 * cached file bytes where possible and otherwise through the Qt font. Equality and hashing use the
 * PostScript name and size.
 */
#include <Platform/Text/Font.h>

#include <QFile>
#include <QHash>
#include <QImage>

#include <mutex>

namespace platform {

namespace {

// Font files are read once: raw fonts are made from the bytes, not from the path.
QByteArray fontFileData(const QString& path)
{
    static std::mutex lock;
    static QHash<QString, QByteArray> cache;
    std::lock_guard guard(lock);
    auto it = cache.constFind(path);
    if (it != cache.constEnd())
        return *it;
    QFile file(path);
    QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // A file that could not be opened is cached as empty bytes, so it is not tried again.
    cache.insert(path, data);
    return data;
}

double effectiveSize(double size)
{
    return size > 0 ? size : Font::DefaultPointSize;
}

}  // namespace

Font Font::fontWithName(const QString& name, double size)
{
    return fontWithFace(FontDatabase::shared().faceWithName(name), size);
}

Font Font::userFontOfSize(double size)
{
    return fontWithFace(FontDatabase::shared().userFace(), size);
}

Font Font::systemFontOfSize(double size)
{
    return userFontOfSize(size);
}

Font Font::labelFontOfSize(double size)
{
    return systemFontOfSize(size);
}

double Font::systemFontSizeForControlSize(int controlSize)
{
    switch (controlSize) {
    case 1: return 11;
    case 2: return 9;
    default: return 13;
    }
}

Font Font::fontWithFace(FontFaceRef face, double size)
{
    // The size is dropped with the missing face, so null fonts made here have size 0 and hash
    // alike.
    if (!face)
        return Font();
    return Font(std::move(face), effectiveSize(size));
}

QString Font::fontName() const { return m_face ? m_face->postScriptName : QString(); }
QString Font::familyName() const { return m_face ? m_face->familyName : QString(); }
QString Font::faceName() const { return m_face ? m_face->faceName : QString(); }
QString Font::displayName() const { return m_face ? m_face->fullName : QString(); }
// A null font reports the normal weight, no traits and empty names.
int Font::weight() const { return m_face ? m_face->weight : NormalFontWeight; }
FontTraitMask Font::traits() const { return m_face ? m_face->traits : 0; }

Font Font::withSize(double size) const
{
    return m_face ? Font(m_face, effectiveSize(size)) : Font();
}

QRawFont Font::rawFont() const
{
    if (!m_face)
        return QRawFont();
    if (m_face->fileIndex == 0) {
        QRawFont raw(fontFileData(m_face->filePath), m_size, QFont::PreferNoHinting);
        if (raw.isValid())
            return raw;
    }
    // Qt reads only the first face of a collection file: ask its font database, which
    // stands on the same fontconfig faces.
    QFont font = qfont();
    // QFont takes whole pixels of at least 1, so the exact size is set on the raw font afterwards:
    // 10.4 asks for 10, then becomes 10.4.
    font.setPixelSize(qMax(1, qRound(m_size)));
    QRawFont raw = QRawFont::fromFont(font);
    if (raw.isValid())
        raw.setPixelSize(m_size);
    return raw;
}

QFont Font::qfont() const
{
    QFont font;
    // A null font gives Qt's default font here, so callers that care must test isNull() first.
    if (!m_face)
        return font;
    font.setFamilies({m_face->familyName});
    font.setStyleName(m_face->faceName);
    font.setPointSizeF(m_size);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

Size Font::advancementForGlyph(std::uint32_t glyph) const
{
    const QRawFont raw = rawFont();
    if (!raw.isValid())
        return Size();
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
    if (advances.isEmpty())
        return Size();
    // Qt's y axis points down, hence the changed sign.
    return Size(advances.front().x(), -advances.front().y());
}

// Only the resolution of the 1 by 1 image matters. The device is made on the first call and
// belongs to this function, so callers must not delete it.
QPaintDevice* Font::pointPaintDevice()
{
    // Qt rounds the device's dots per metre to whole dots per inch: 2835 gives 72.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

Value Font::toValue() const
{
    // A null font becomes a nil value, and fromValue turns that back into a null font.
    return isNull() ? Value() : Value(std::make_shared<Font>(*this));
}

Font Font::fromValue(const Value& value)
{
    const Font* font = value.customAs<Font>();
    return font ? *font : Font();
}

bool Font::isEqual(const CustomValue& other) const
{
    // The cast is unchecked: the caller must pass another Font.
    return *this == static_cast<const Font&>(other);
}

std::size_t Font::hash() const
{
    return qHash(*this);
}

QString Font::description() const
{
    if (!m_face)
        return QStringLiteral("(no font)");
    return m_face->postScriptName + QLatin1Char(' ') + QString::number(m_size) + QStringLiteral("pt");
}

bool operator==(const Font& a, const Font& b)
{
    // Null fonts are settled first, because the comparison below reads both faces.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.m_face->postScriptName == b.m_face->postScriptName && a.m_size == b.m_size;
}

std::size_t qHash(const Font& font, std::size_t seed)
{
    // Uses the same two properties as operator==, so equal fonts hash alike; change them together.
    return qHashMulti(seed, font.fontName(), font.pointSize());
}

}  // namespace platform
