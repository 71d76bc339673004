/*
 * Builds, stores and reads the words that mark one type of script stanza.
 * defaultMetaDataForElementType makes a new table through the helpers at the top, while
 * initWithCoder fills one from a document. keywordOfTag reduces string tags and balloon tags to
 * their word, so that searching, describing and finding a free keyword work on either kind of
 * table. The balloon table changes the rest by overriding the virtual methods.
 */
#include <ZVDodudKit/Model/Script/ScriptElementTypeMetaData.h>

#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Script/BalloonMetaDataTag.h>
#include <ZVDodudKit/Model/Script/ScriptBalloonTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVFoundation/Additions/NSArray+ZVAdditions.h>
#include <ZVFoundation/Additions/NSString+ZVAdditions.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Coder.h>

using platform::Value;
using platform::ValueList;

namespace {

const QString ElementTypeKey = QStringLiteral("elementType");
const QString TagsKey = QStringLiteral("tags");

// A keyword as the string table has it (a translated build offers its own words).
QString localizedKeyword(const char* keyword)
{
    return platform::Bundle::mainBundle().localizedString(QString::fromLatin1(keyword), QString());
}

// The string keywords: the translations in order, then each English word the
// translations left out.
std::shared_ptr<ScriptElementTypeMetaData> stringTable(const QString& type, std::initializer_list<const char*> keywords)
{
    // A build that translates PAGE as SEITE gets SEITE, PAGE; an untranslated one finds PAGE
    // already there and holds it once.
    QStringList tags;
    for (const char* keyword : keywords)
        tags << localizedKeyword(keyword);
    for (const char* keyword : keywords)
        ZVAdditions::addStringIfAbsent(tags, QString::fromLatin1(keyword));
    auto table = std::make_shared<ScriptElementTypeMetaData>(type);
    ValueList values;
    for (const QString& tag : tags)
        values.append(tag);
    table->setTags(values);
    return table;
}

std::shared_ptr<ScriptElementTypeMetaData> balloonTable()
{
    // CONT with and without the full stop are two entries of the same subtype, since
    // containsKeyword treats them as different words.
    static const struct {
        const char* keyword;
        std::int32_t type;
    } keywords[] = {{"EXCLAIM", 2}, {"WHISPER", 4}, {"THOUGHT", 1}, {"WEAK", 5}, {"CONT", kBalloonTypeContinuation},
                    {"CONT.", kBalloonTypeContinuation}};
    ValueList tags;
    for (const auto& k : keywords)
        tags.append(Value(std::make_shared<BalloonMetaDataTag>(localizedKeyword(k.keyword), k.type)));
    // A translated build offers the English words too.
    if (localizedKeyword("EXCLAIM") != QLatin1String("EXCLAIM")) {
        // The one word EXCLAIM decides for the whole table, which so holds six or twelve tags.
        for (const auto& k : keywords)
            tags.append(Value(std::make_shared<BalloonMetaDataTag>(QString::fromLatin1(k.keyword), k.type)));
    }
    auto table = std::make_shared<ScriptBalloonTypeMetaData>(ScriptElementTypeBalloon);
    table->setTags(tags);
    return table;
}

}  // namespace

ScriptElementTypeMetaData::ScriptElementTypeMetaData(const QString& elementType) : _elementType(elementType)
{
}

// The base is named because a hand-written copy constructor would otherwise default-construct it.
ScriptElementTypeMetaData::ScriptElementTypeMetaData(const ScriptElementTypeMetaData& other)
    : platform::Object(other), _elementType(other._elementType), _tags(other._tags)
{
}

const platform::ClassInfo& ScriptElementTypeMetaData::staticClassInfo()
{
    // elementType is given no setter here, while tags are set through setTags and so through its
    // change call.
    static const platform::ClassInfo info =
        platform::ClassBuilder<ScriptElementTypeMetaData, platform::Object>("ScriptElementTypeMetaData")
            .property("elementType", &ScriptElementTypeMetaData::elementType)
            .property("tags", &ScriptElementTypeMetaData::tags, &ScriptElementTypeMetaData::setTags)
            .build();
    return info;
}

std::shared_ptr<platform::Object> ScriptElementTypeMetaData::copy() const
{
    return std::make_shared<ScriptElementTypeMetaData>(*this);
}

void ScriptElementTypeMetaData::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeObject(Value(_elementType), ElementTypeKey);
    coder.encodeObject(Value(_tags), TagsKey);
}

bool ScriptElementTypeMetaData::initWithCoder(platform::Coder& coder)
{
    const Value type = coder.decodeObjectForKey(ElementTypeKey);
    // The type is required, whereas absent tags are accepted below and only a value that is no
    // list is an error.
    if (!type.isString())
        throw platform::DecodingError("a keyword table whose element type is no string");
    _elementType = type.toString();
    const Value tags = coder.decodeObjectForKey(TagsKey);   // outlives the loop over its list
    if (!tags.isNilOrNull() && !tags.isList())
        throw platform::DecodingError("a keyword table whose tags are no list");
    _tags.clear();
    for (const Value& tag : tags.toList()) {
        // The virtual check makes a string table refuse balloon tags and the balloon table refuse
        // strings; a bad tag costs only itself.
        if (acceptsTag(tag))
            _tags.append(tag);
        else
            ZVDodudModel::reportInvalidMember(coder, tag, "keywords");
    }
    return true;
}

QString ScriptElementTypeMetaData::description() const
{
    QStringList keywords;
    for (const Value& tag : _tags)
        keywords << keywordOfTag(tag);
    // The type and the keywords go in with one call, so a percent sign and digit inside the type
    // are not taken for a further place.
    return QStringLiteral("<%1> 0x%2: %3 (%4)")
        .arg(className())
        .arg(quintptr(this), 0, 16)
        .arg(_elementType, keywords.join(QStringLiteral(", ")));
}

std::shared_ptr<ScriptElementTypeMetaData> ScriptElementTypeMetaData::defaultMetaDataForElementType(const QString& elementType)
{
    if (elementType == ScriptElementTypeCaption)
        return stringTable(elementType, {"CAP", "CAPTION"});
    if (elementType == ScriptElementTypeLettering)
        return stringTable(elementType, {"SFX", "TITLE"});
    if (elementType == ScriptElementTypePage)
        return stringTable(elementType, {"PAGE"});
    if (elementType == ScriptElementTypePanel)
        return stringTable(elementType, {"PANEL"});
    // The only branch that returns the subclass, whose tags carry a subtype as well as a word.
    if (elementType == ScriptElementTypeBalloon)
        return balloonTable();
    return nullptr;
}

void ScriptElementTypeMetaData::setTags(const ValueList& tags)
{
    // The new list replaces the old one whole and its tags are not checked, so the caller must
    // pass the kind this table holds.
    changeValueForKey(u"tags", [&] { _tags = tags; });
}

QString ScriptElementTypeMetaData::keywordOfTag(const Value& tag)
{
    if (tag.isString())
        return tag.toString();
    if (auto balloonTag = tag.objectAs<BalloonMetaDataTag>())
        return balloonTag->keywordTag();
    return QString();
}

bool ScriptElementTypeMetaData::containsKeyword(const QString& keyword) const
{
    for (const Value& tag : _tags) {
        const QString tagKeyword = keywordOfTag(tag);
        // A tag of neither kind yields a null string, which Qt would compare equal to an empty
        // keyword.
        if (!tagKeyword.isNull() && tagKeyword == keyword)
            return true;
    }
    return false;
}

QString ScriptElementTypeMetaData::uniqueKeyword(const QString& keyword) const
{
    QString candidate = keyword;
    // The first free word wins: with "new keyword" and "new keyword 2" taken, the result is "new
    // keyword 3". Nothing is added to the table, so a second call gives the same word until
    // setTags stores it.
    while (containsKeyword(candidate))
        candidate = ZVAdditions::nextString(candidate);
    return candidate;
}

Value ScriptElementTypeMetaData::uniqueKeywordTag() const
{
    return Value(uniqueKeyword(platform::Bundle::mainBundle().localizedString(QStringLiteral("new keyword"))));
}
