#pragma once

// One keyword of the balloon table: the word and the balloon subtype it selects.
//
// A tag stands for its keyword in membership tests: `isEqualToString` answers whether a
// string is its keyword, and ZVDodudModel::tagsContainKeyword looks a keyword up among
// the tags of a table. As an object a tag is equal only to itself.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>

#include <cstdint>
#include <memory>

class BalloonMetaDataTag : public platform::Object {
public:
    BalloonMetaDataTag() = default;
    BalloonMetaDataTag(const QString& keywordTag, std::int32_t type);
    BalloonMetaDataTag(const BalloonMetaDataTag& other);
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override;

    // "tag" and "type".
    void encodeWithCoder(platform::Coder& coder) const override;
    // A keyword that is no string drops the tag.
    bool initWithCoder(platform::Coder& coder) override;
    // "<BalloonMetaDataTag> 0x...: keyword type".
    QString description() const override;

    const QString& keywordTag() const { return _keywordTag; }
    void setKeywordTag(const QString& keywordTag);
    std::int32_t type() const { return _type; }
    void setType(std::int32_t type);

    bool isEqualToString(const QString& string) const { return string == _keywordTag; }

private:
    QString _keywordTag;
    std::int32_t _type = 0;
};
