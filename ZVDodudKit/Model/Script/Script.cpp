/*
 * Reads, holds and writes the settings object that goes with a comic's script.
 * scriptWithContentsOfFile finds the file and unarchives it, and initWithCoder takes the keyword
 * tables from the decoded data; both fall back to default tables instead of failing. A null result
 * therefore means no path or no file, not a damaged one.
 */
#include <ZVDodudKit/Model/Script/Script.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Coder.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/TextAttributes.h>

#include <QDir>
#include <QFileInfo>

namespace {

const QString MetaDataKey = QStringLiteral("metaData");
const QString ScriptXMLName = QStringLiteral("script.xml");

void addDamagedScriptWarning(QList<ZVXMLUnarchiver::Warning>* warnings)
{
    if (!warnings)
        return;
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    ZVXMLUnarchiver::Warning warning;
    warning.insert(QStringLiteral("type"), bundle.localizedString(QStringLiteral("Damaged script")));
    warning.insert(QStringLiteral("description"),
                   bundle.localizedString(QStringLiteral("The script's keywords could not be read and have been reset.")));
    // A list that already holds this warning does not get it twice.
    if (!warnings->contains(warning))
        warnings->append(warning);
}

}  // namespace

Script::Script() : _metaData(std::make_shared<ScriptMetaData>())
{
}

const platform::ClassInfo& Script::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Script, platform::Object>("Script")
        .property("metaData", [](const Script& s) { return platform::Value(s.metaData()); },
                  [](Script& s, const platform::Value& v) {
                      // A value of another class is ignored and the old metadata stays.
                      if (auto metaData = v.objectAs<ScriptMetaData>())
                          s.setMetaData(metaData);
                  })
        .build();
    return info;
}

void Script::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeObject(platform::Value(_metaData), MetaDataKey);
}

bool Script::initWithCoder(platform::Coder& coder)
{
    const platform::Value metaData = coder.decodeObjectForKey(MetaDataKey);
    // objectAs gives null both for a missing value and for one of another class; only the latter
    // is reported as an invalid member. The member is assigned directly, without the change call
    // that setMetaData makes.
    _metaData = metaData.objectAs<ScriptMetaData>();
    if (!_metaData) {
        if (!metaData.isNilOrNull())
            ZVDodudModel::reportInvalidMember(coder, metaData, "script's settings");
        ZV_WARN(QStringLiteral("the script has no readable keyword tables: using the default ones"));
        _metaData = std::make_shared<ScriptMetaData>();
    }
    return true;
}

void Script::setMetaData(const std::shared_ptr<ScriptMetaData>& metaData)
{
    // The copy keeps later edits to the caller's object out of the script. Null is stored as null,
    // with no default put in its place.
    changeValueForKey(u"metaData", [&] { _metaData = metaData ? platform::copyOf(*metaData) : nullptr; });
}

QString Script::scriptXMLForPath(const QString& path)
{
    return QDir(path).filePath(ScriptXMLName);
}

std::shared_ptr<Script> Script::scriptWithContentsOfFile(const QString& path, QList<ZVXMLUnarchiver::Warning>* warnings)
{
    if (path.isNull()) {
        ZV_ERROR(QStringLiteral("script with nil path"));
        return nullptr;
    }
    const QString file = scriptXMLForPath(path);
    // Checked before reading, so that a missing file is not taken for a damaged one.
    if (!QFileInfo::exists(file))
        return nullptr;
    // Must come before the read, which is given only the file and the warning list.
    ZVXMLUnarchiver::setCustomNamespacePrefix(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    QList<ZVXMLUnarchiver::Warning> found;
    const platform::Value root = ZVXMLUnarchiver::unarchiveObjectWithFile(file, &found);
    // The reader's own warnings are handed on even when no script comes out, and before the damage
    // warning, whose duplicate test then sees them.
    if (warnings)
        warnings->append(found);
    if (auto script = root.objectAs<Script>())
        return script;
    ZV_WARN(QStringLiteral("%1 holds no readable script: using the default keyword tables").arg(file));
    addDamagedScriptWarning(warnings);
    return std::make_shared<Script>();
}

std::shared_ptr<Script> Script::scriptWithContentsOfFile(const QString& path)
{
    return scriptWithContentsOfFile(path, nullptr);
}

const platform::ValueMap& Script::defaultScriptTypingAttributes()
{
    // The font is looked up at the first call and the result kept, so one installed later is not
    // picked up until the next start.
    static const platform::ValueMap attributes = [] {
        platform::ValueMap map;
        // By name where the face is called so, else the regular member of the family (the
        // packaged faces are named "Courier-Prime" and "Courier Prime Regular").
        platform::Font font = platform::Font::fontWithName(QStringLiteral("Courier Prime"), 12.0);
        if (font.isNull())
            font = platform::FontManager::sharedFontManager().fontWithFamily(QStringLiteral("Courier Prime"), 0,
                                                                             platform::NormalFontWeight, 12.0);
        if (!font.isNull())
            map.insert(platform::NSFontAttributeName, font.toValue());
        return map;
    }();
    return attributes;
}
