/*
 * Holds the settings stored with a script and moves them to and from an archive. The constructor
 * fills in default keyword tables and one tab stop; decoding throws these away, takes what the
 * archive holds and then fills gaps among the standard types. Setters change their field inside
 * changeValueForKey so that observers of the key are told, and changes to the tables or the
 * match-case flag are followed by a notification that carries this object. The standard type list
 * drives both the defaults and the repair.
 */
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>

#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Formats/HVUnitsFormatter.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Coder.h>
#include <Platform/Text/TextTab.h>

using platform::Value;
using platform::ValueList;
using platform::ValueMap;

namespace {

// These names are the archive format: renaming one would leave the value in existing documents
// unread. The tables are stored under "metadataDict" although their property is called
// "metaDataDictionary".
const QString MetaDataDictKey = QStringLiteral("metadataDict");
const QString TabStopsKey = QStringLiteral("tabStops");
const QString MatchCaseKey = QStringLiteral("matchCase");
const QString AuthorKey = QStringLiteral("author");
const QString TitleKey = QStringLiteral("title");
const QString IssueKey = QStringLiteral("issue");
const QString SeriesKey = QStringLiteral("series");
const QString CopyrightKey = QStringLiteral("copyright");

// A null string leaves its key out of the archive, while a string that is empty but not null is
// written.
void encodeString(platform::Coder& coder, const QString& string, const QString& key)
{
    if (!string.isNull())
        coder.encodeObject(Value(string), key);
}

// A missing key is normal, because encodeString leaves out null strings, and gives a null string
// without a report. A value of another kind is reported and also gives a null string.
QString decodeString(platform::Coder& coder, const QString& key)
{
    const Value value = coder.decodeObjectForKey(key);
    if (value.isString())
        return value.toString();
    if (!value.isNilOrNull())
        ZVDodudModel::reportInvalidMember(coder, value, "script strings");
    return QString();
}

}  // namespace

ScriptMetaData::ScriptMetaData()
{
    for (const QString& type : standardElementTypes())
        _metaDataDictionary.insert(type, Value(ScriptElementTypeMetaData::defaultMetaDataForElementType(type)));
    // The units preference is read once, at construction; a later change of the preference does
    // not move this stop.
    _tabStops.append(platform::TextTab(platform::NSLeftTabStopType, defaultTabStopLocation(HVUnitsFormatter::unitsPreferenceValue()))
                         .toValue());
}

// The table objects are shared with the original, so an edit inside a table shows in both, while
// setMetaDataForElementType on one copy leaves the other's map alone.
ScriptMetaData::ScriptMetaData(const ScriptMetaData& other)
    : platform::Object(other),
      _tabStops(other._tabStops),
      _metaDataDictionary(other._metaDataDictionary),
      _matchCase(other._matchCase),
      _author(other._author),
      _title(other._title),
      _issue(other._issue),
      _series(other._series),
      _copyright(other._copyright)
{
}

const platform::ClassInfo& ScriptMetaData::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ScriptMetaData, platform::Object>("ScriptMetaData")
        .property("tabStops", &ScriptMetaData::tabStops, &ScriptMetaData::setTabStops)
        .property("metaDataDictionary", &ScriptMetaData::metaDataDictionary)
        .property("matchCase", &ScriptMetaData::matchCase, &ScriptMetaData::setMatchCase)
        .property("author", &ScriptMetaData::author, &ScriptMetaData::setAuthor)
        .property("title", &ScriptMetaData::title, &ScriptMetaData::setTitle)
        .property("issue", &ScriptMetaData::issue, &ScriptMetaData::setIssue)
        .property("series", &ScriptMetaData::series, &ScriptMetaData::setSeries)
        .property("copyright", &ScriptMetaData::copyright, &ScriptMetaData::setCopyright)
        .build();
    return info;
}

std::shared_ptr<platform::Object> ScriptMetaData::copy() const
{
    return std::make_shared<ScriptMetaData>(*this);
}

const QStringList& ScriptMetaData::standardElementTypes()
{
    static const QStringList types = {ScriptElementTypeCaption, ScriptElementTypeLettering, ScriptElementTypePage,
                                      ScriptElementTypePanel, ScriptElementTypeBalloon};
    return types;
}

double ScriptMetaData::defaultTabStopLocation(int units)
{
    switch (units) {
    case ZVDodudModel::PageSizeUnitsInches:
        return HVUnitsFormatter::convertToPoints(Value(2.0f)).toDouble();
    case ZVDodudModel::PageSizeUnitsMillimeters:
        return HVUnitsFormatter::convertToPoints(Value(40.0f)).toDouble();
    case ZVDodudModel::PageSizeUnitsCentimeters:
        return HVUnitsFormatter::convertToPoints(Value(4.0f)).toDouble();
    case ZVDodudModel::PageSizeUnitsPoints:
        // Already in points, so no conversion is needed: 144 pt is 2 in at 72 points to the inch.
        return 144.0;
    default:
        return 0.0;
    }
}

// ---- Coding

void ScriptMetaData::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeObject(Value(_metaDataDictionary), MetaDataDictKey);
    coder.encodeObject(Value(_tabStops), TabStopsKey);
    coder.encodeBool(_matchCase, MatchCaseKey);
    encodeString(coder, _author, AuthorKey);
    encodeString(coder, _title, TitleKey);
    encodeString(coder, _issue, IssueKey);
    encodeString(coder, _series, SeriesKey);
    encodeString(coder, _copyright, CopyrightKey);
}

bool ScriptMetaData::initWithCoder(platform::Coder& coder)
{
    // Not the defaults: what the document holds.
    _metaDataDictionary.clear();
    // The constructor has already put in its default stop; without this the stored stops would be
    // appended behind it.
    _tabStops.clear();
    const Value tables = coder.decodeObjectForKey(MetaDataDictKey);   // outlives the loop over its map
    // A missing map is not reported at this point. The loop over the standard types below then
    // supplies and logs a default table for each of the five.
    if (!tables.isMap() && !tables.isNilOrNull())
        ZVDodudModel::reportInvalidMember(coder, tables, "script's keyword tables");
    const ValueMap& map = tables.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // The check is on the kind of value, not on the type name, so a table for a type outside
        // the standard five is kept as well.
        if (it.value().objectAs<ScriptElementTypeMetaData>())
            _metaDataDictionary.insert(it.key(), it.value());
        else
            ZVDodudModel::reportInvalidMember(coder, it.value(), "script's keyword tables");
    }
    // A table lost to damage would leave the parser without the type's keywords.
    for (const QString& type : standardElementTypes()) {
        // Tables that were read stay untouched. If four of the five standard types were stored,
        // just the fifth gets its defaults.
        if (_metaDataDictionary.contains(type))
            continue;
        ZV_WARN(QStringLiteral("the script has no keyword table for %1: using the default keywords").arg(type));
        _metaDataDictionary.insert(type, Value(ScriptElementTypeMetaData::defaultMetaDataForElementType(type)));
        // The XML reader can gather warnings to present to the user; with another kind of coder
        // the log entry above is the one trace of the repair.
        if (auto* reader = dynamic_cast<ZVXMLUnarchiver*>(&coder)) {
            const platform::Bundle& bundle = platform::Bundle::mainBundle();
            // The type is put in after the translation lookup, since the lookup key has to be the
            // fixed text containing %@.
            reader->addWarningType(bundle.localizedString(QStringLiteral("Damaged script")),
                                   bundle.localizedString(QStringLiteral("The script's keywords for %@ were damaged and have been reset."))
                                       .replace(QStringLiteral("%@"), type));
        }
    }
    const Value tabStops = coder.decodeObjectForKey(TabStopsKey);
    // Stops are checked one by one, so a damaged entry costs that stop alone and the others keep
    // their order.
    for (const Value& tab : tabStops.toList()) {
        if (platform::TextTab::fromValue(tab))
            _tabStops.append(tab);
        else
            ZVDodudModel::reportInvalidMember(coder, tab, "script's tab stops");
    }
    // From here on the fields are assigned directly rather than through the setters, so decoding
    // announces no keys and posts no notification.
    _matchCase = coder.decodeBoolForKey(MatchCaseKey);
    _author = decodeString(coder, AuthorKey);
    _title = decodeString(coder, TitleKey);
    _issue = decodeString(coder, IssueKey);
    _series = decodeString(coder, SeriesKey);
    _copyright = decodeString(coder, CopyrightKey);
    return true;
}

// ---- Tables

QStringList ScriptMetaData::elementTypes() const
{
    return _metaDataDictionary.keys();
}

std::shared_ptr<ScriptElementTypeMetaData> ScriptMetaData::metaDataForElementType(const QString& elementType) const
{
    return _metaDataDictionary.value(elementType).objectAs<ScriptElementTypeMetaData>();
}

// The notification is sent after the map has changed, so receivers that ask for the table get the
// new one. Editing a table object in place does not pass through here and posts nothing by itself.
void ScriptMetaData::setMetaDataForElementType(std::shared_ptr<ScriptElementTypeMetaData> metaData, const QString& elementType)
{
    changeValueForKey(u"metaDataDictionary", [&] {
        if (metaData)
            _metaDataDictionary.insert(elementType, Value(std::move(metaData)));
        else
            _metaDataDictionary.remove(elementType);
    });
    postChange();
}

void ScriptMetaData::setMatchCase(bool matchCase)
{
    changeValueForKey(u"matchCase", [&] { _matchCase = matchCase; });
    postChange();
}

void ScriptMetaData::postChange()
{
    // weak_from_this().lock() gives null for an object that no shared_ptr owns, where
    // shared_from_this() would throw; the notification then goes out without a sender.
    ZVNotificationCenter::defaultCenter().postNotificationName(ScriptMetaDataChangedNotification,
                                                               std::static_pointer_cast<platform::Object>(weak_from_this().lock()));
}

// ---- Plain properties

void ScriptMetaData::setTabStops(const ValueList& tabStops)
{
    // Replaces the whole list, the constructor's default stop included.
    changeValueForKey(u"tabStops", [&] { _tabStops = tabStops; });
}

void ScriptMetaData::setAuthor(const QString& author)
{
    // A null string is accepted here and in the four setters below; it makes encodeWithCoder leave
    // the key out.
    changeValueForKey(u"author", [&] { _author = author; });
}

void ScriptMetaData::setTitle(const QString& title)
{
    changeValueForKey(u"title", [&] { _title = title; });
}

void ScriptMetaData::setIssue(const QString& issue)
{
    changeValueForKey(u"issue", [&] { _issue = issue; });
}

void ScriptMetaData::setSeries(const QString& series)
{
    changeValueForKey(u"series", [&] { _series = series; });
}

void ScriptMetaData::setCopyright(const QString& copyright)
{
    changeValueForKey(u"copyright", [&] { _copyright = copyright; });
}
