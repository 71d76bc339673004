/*
 * Supplies the fixed data that the reading and writing of graphics values share, so that the two
 * directions agree on names, keys and one special colour. A single table pairs platform text
 * attribute names with format keys, and both lookup maps are built from it, each on first use. The
 * shadow colour comes in two forms, exact and as a document returns it.
 */
#include <ZVGraphicsKit/Coding/ZVXMLGraphicsCoding.h>

#include <Platform/Core/NumberText.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Text/TextAttributes.h>

#include <utility>

namespace zvxmlgraphics {

platform::Value defaultShadowColor()
{
    return platform::Color::colorWithCalibratedWhite(0, 1.0 / 3.0).toValue();
}

platform::Value defaultShadowColorAsStored()
{
    // One third written by formatGeneral and scanned back is 0.333333, not the double nearest 1/3,
    // so a comparison with defaultShadowColor() would fail for a colour that came from a document.
    const double alpha = platform::numbertext::scanDouble(platform::numbertext::formatGeneral(1.0 / 3.0), nullptr);
    return platform::Color::colorWithCalibratedWhite(0, alpha).toValue();
}

QString colorProfileFileName(qsizetype position)
{
    // Positions count from 0 but file names from 1: position 0 gives "color-profile-1".
    return QStringLiteral("%1-%2").arg(QLatin1String(ColorProfileFilePrefix)).arg(position + 1);
}

namespace {

// The platform's text attribute names and the format's keys for them.
const std::pair<const QString*, const char*> textAttributeKeys[] = {
    {&platform::NSFontAttributeName, "zv:font-name"},
    {&platform::NSParagraphStyleAttributeName, "zv:paragraph-style"},
    {&platform::NSForegroundColorAttributeName, "zv:foreground-color"},
    {&platform::NSUnderlineStyleAttributeName, "zv:underline-style"},
    {&platform::NSSuperscriptAttributeName, "zv:superscript"},
    {&platform::NSBackgroundColorAttributeName, "zv:background-color"},
    {&platform::NSAttachmentAttributeName, "zv:text-attachment"},
    {&platform::NSLigatureAttributeName, "zv:ligature"},
    {&platform::NSBaselineOffsetAttributeName, "zv:baseline-offset"},
    {&platform::NSKernAttributeName, "zv:kerning"},
    {&platform::NSLinkAttributeName, "zv:url"},
    {&platform::NSStrokeWidthAttributeName, "zv:stroke-width"},
    {&platform::NSStrokeColorAttributeName, "zv:stroke-color"},
    {&platform::NSUnderlineColorAttributeName, "zv:underline-color"},
    {&platform::NSStrikethroughStyleAttributeName, "zv:strikethrough-style"},
    {&platform::NSStrikethroughColorAttributeName, "zv:strikethrough-color"},
    {&platform::NSShadowAttributeName, "zv:shadow"},
    {&platform::NSObliquenessAttributeName, "zv:obliqueness"},
    {&platform::NSExpansionAttributeName, "zv:expansion"},
    {&platform::NSCursorAttributeName, "zv:cursor"},
    {&platform::NSToolTipAttributeName, "zv:tooltip"},
};

// The table holds pointers to the names, which are dereferenced here on first use, after the
// platform's strings have been constructed. Both columns must stay free of duplicates, since a
// repeated key would replace the earlier entry in one direction.
QHash<QString, QString> textAttributeKeyMap(bool forWriting)
{
    QHash<QString, QString> map;
    for (const auto& [name, key] : textAttributeKeys) {
        if (forWriting)
            map.insert(*name, QString::fromLatin1(key));
        else
            map.insert(QString::fromLatin1(key), *name);
    }
    return map;
}

}  // namespace

const QHash<QString, QString>& textAttributeKeysForWriting()
{
    // Built once, on the first call; the returned reference stays valid for callers that keep it.
    static const QHash<QString, QString> map = textAttributeKeyMap(true);
    return map;
}

const QHash<QString, QString>& textAttributeKeysForReading()
{
    static const QHash<QString, QString> map = textAttributeKeyMap(false);
    return map;
}

}  // namespace zvxmlgraphics
