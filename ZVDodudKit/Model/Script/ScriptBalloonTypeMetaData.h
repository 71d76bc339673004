#pragma once

// The balloon keyword table: its tags are BalloonMetaDataTag objects, each keyword with
// the balloon subtype it selects.

#include <ZVDodudKit/Model/Script/ScriptElementTypeMetaData.h>

class ScriptBalloonTypeMetaData : public ScriptElementTypeMetaData {
public:
    ScriptBalloonTypeMetaData() = default;
    explicit ScriptBalloonTypeMetaData(const QString& elementType) : ScriptElementTypeMetaData(elementType) {}
    ScriptBalloonTypeMetaData(const ScriptBalloonTypeMetaData& other) = default;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override;

    // A new tag of type 0 (speech) whose keyword no tag has: the localised
    // "(new keyword)", or its numbered successors.
    platform::Value uniqueKeywordTag() const override;

protected:
    bool acceptsTag(const platform::Value& tag) const override;
};
