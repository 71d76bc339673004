/*
 * Adapts the keyword table to balloon tags by overriding how a copy and a new tag are made and
 * which decoded tags are accepted; storage, coding and the keyword search stay in the base class.
 */
#include <ZVDodudKit/Model/Script/ScriptBalloonTypeMetaData.h>

#include <ZVDodudKit/Model/Script/BalloonMetaDataTag.h>

#include <Platform/Core/Bundle.h>

using platform::Value;

const platform::ClassInfo& ScriptBalloonTypeMetaData::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ScriptBalloonTypeMetaData, ScriptElementTypeMetaData>("ScriptBalloonTypeMetaData").build();
    return info;
}

std::shared_ptr<platform::Object> ScriptBalloonTypeMetaData::copy() const
{
    // A copy made as the base class would lose these overrides.
    return std::make_shared<ScriptBalloonTypeMetaData>(*this);
}

Value ScriptBalloonTypeMetaData::uniqueKeywordTag() const
{
    const QString keyword = uniqueKeyword(platform::Bundle::mainBundle().localizedString(QStringLiteral("(new keyword)")));
    return Value(std::make_shared<BalloonMetaDataTag>(keyword, 0));
}

bool ScriptBalloonTypeMetaData::acceptsTag(const Value& tag) const
{
    return tag.objectAs<BalloonMetaDataTag>() != nullptr;
}
