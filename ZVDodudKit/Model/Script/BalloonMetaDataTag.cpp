/*
 * Holds a keyword with its integer type and moves the pair through the object system. The class
 * info exposes both as settable properties, and the coder methods write and read them under the
 * same two keys. The setters make their changes through changeValueForKey, while construction and
 * decoding assign the fields directly.
 */
#include <ZVDodudKit/Model/Script/BalloonMetaDataTag.h>

#include <Platform/Core/Coder.h>

namespace {

const QString TagKey = QStringLiteral("tag");
const QString TypeKey = QStringLiteral("type");

}  // namespace

BalloonMetaDataTag::BalloonMetaDataTag(const QString& keywordTag, std::int32_t type) : _keywordTag(keywordTag), _type(type)
{
}

// The base is passed on by name, since a hand-written copy constructor would otherwise
// default-construct it. copy() relies on this constructor, so a new field must be added here too.
BalloonMetaDataTag::BalloonMetaDataTag(const BalloonMetaDataTag& other)
    : platform::Object(other), _keywordTag(other._keywordTag), _type(other._type)
{
}

const platform::ClassInfo& BalloonMetaDataTag::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<BalloonMetaDataTag, platform::Object>("BalloonMetaDataTag")
        .property("keywordTag", &BalloonMetaDataTag::keywordTag, &BalloonMetaDataTag::setKeywordTag)
        .property("type", &BalloonMetaDataTag::type, &BalloonMetaDataTag::setType)
        .build();
    return info;
}

std::shared_ptr<platform::Object> BalloonMetaDataTag::copy() const
{
    return std::make_shared<BalloonMetaDataTag>(*this);
}

void BalloonMetaDataTag::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeObject(platform::Value(_keywordTag), TagKey);
    coder.encodeInt32(_type, TypeKey);
}

bool BalloonMetaDataTag::initWithCoder(platform::Coder& coder)
{
    const platform::Value keyword = coder.decodeObjectForKey(TagKey);
    // The check runs before either field is assigned, so a throw leaves the tag as it was.
    if (!keyword.isString())
        throw platform::DecodingError("a balloon keyword that is no string");
    _keywordTag = keyword.toString();
    _type = coder.decodeInt32ForKey(TypeKey);
    return true;
}

QString BalloonMetaDataTag::description() const
{
    return QStringLiteral("<%1> 0x%2: %3 %4")
        .arg(className())
        .arg(quintptr(this), 0, 16)
        .arg(_keywordTag)
        .arg(_type);
}

void BalloonMetaDataTag::setKeywordTag(const QString& keywordTag)
{
    // The key matches the name registered in staticClassInfo; rename both together.
    changeValueForKey(u"keywordTag", [&] { _keywordTag = keywordTag; });
}

void BalloonMetaDataTag::setType(std::int32_t type)
{
    changeValueForKey(u"type", [&] { _type = type; });
}
