#pragma once

// The keyword table of one script element type: the words that mark a stanza of that
// type. The tags are strings; the balloon table (ScriptBalloonTypeMetaData) holds
// BalloonMetaDataTag objects instead.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>

#include <memory>

class ScriptElementTypeMetaData : public platform::Object {
public:
    ScriptElementTypeMetaData() = default;
    explicit ScriptElementTypeMetaData(const QString& elementType);
    ScriptElementTypeMetaData(const ScriptElementTypeMetaData& other);
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    // The same class with the name and the tags (the list is copied, balloon tags are
    // shared: editors replace a tag rather than change it).
    std::shared_ptr<platform::Object> copy() const override;

    // "elementType" and "tags".
    void encodeWithCoder(platform::Coder& coder) const override;
    // A type name that is no string drops the table; a tag of the wrong kind is left
    // out with a warning.
    bool initWithCoder(platform::Coder& coder) override;
    // "<class> 0x...: type (tags)".
    QString description() const override;

    // The table a new script has for the type: each keyword as the string table
    // translates it, then the English keywords the translation left out. Null for a
    // type that has no table.
    static std::shared_ptr<ScriptElementTypeMetaData> defaultMetaDataForElementType(const QString& elementType);

    const QString& elementType() const { return _elementType; }
    const platform::ValueList& tags() const { return _tags; }
    void setTags(const platform::ValueList& tags);

    // The keyword of a tag: the string itself, or a balloon tag's keyword; a null string
    // for anything else.
    static QString keywordOfTag(const platform::Value& tag);
    // Whether a tag's keyword is exactly the string.
    bool containsKeyword(const QString& keyword) const;

    // A keyword not yet in the table, for a new row: the localised "new keyword", or its
    // numbered successors (" 2", " 3" ...) while the table holds it.
    virtual platform::Value uniqueKeywordTag() const;

protected:
    // Whether a decoded tag is of the kind this table holds.
    virtual bool acceptsTag(const platform::Value& tag) const { return tag.isString(); }
    // A keyword not yet among the tags, starting from `keyword`.
    QString uniqueKeyword(const QString& keyword) const;

private:
    QString _elementType;
    platform::ValueList _tags;
};
