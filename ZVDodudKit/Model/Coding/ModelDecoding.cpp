/*
 * Reports decoding problems purely by side effect: nothing is returned to the caller, so leaving
 * out the bad member remains the caller's job.
 */
#include <ZVDodudKit/Model/Coding/ModelDecoding.h>

#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Object.h>

namespace ZVDodudModel {

namespace {

QString classNameOf(const platform::Value& value)
{
    if (value.isObject())
        return value.toObject()->className();
    if (const platform::CustomValue* custom = value.custom())
        return custom->typeName();
    // Neither an object nor a custom value: the text describes the value itself, so the reported
    // "class" may be its content.
    return value.description();
}

}  // namespace

void reportInvalidMember(platform::Coder& coder, const platform::Value& member, const char* list)
{
    const QString name = classNameOf(member);
    // The two-argument arg() fills both places in one pass, so a "%2" inside the name is not
    // replaced.
    ZV_WARN(QStringLiteral("ignoring a member of class %1 among the %2").arg(name, QString::fromUtf8(list)));
    if (auto* reader = dynamic_cast<ZVXMLUnarchiver*>(&coder)) {
        const platform::Bundle& bundle = platform::Bundle::mainBundle();
        // The name goes in after the lookup, which needs the constant text as its key.
        reader->addWarningType(bundle.localizedString(QStringLiteral("Invalid object")),
                               bundle.localizedString(QStringLiteral("Invalid object of class %@ ignored."))
                                   .replace(QStringLiteral("%@"), name));
    }
}

void reportWarning(platform::Coder& coder, const QString& type, const QString& description)
{
    // With another coder the warning is dropped without even a log line, unlike in
    // reportInvalidMember.
    if (auto* reader = dynamic_cast<ZVXMLUnarchiver*>(&coder)) {
        const platform::Bundle& bundle = platform::Bundle::mainBundle();
        reader->addWarningType(bundle.localizedString(type), bundle.localizedString(description));
    }
}

}  // namespace ZVDodudModel
