/*
 * Holds the weak link from a command extension to its operator and refuses whatever action it is
 * asked about, so a subclass overrides canPerformAction to offer commands.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorExtension.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>

const platform::ClassInfo& HVOperatorExtension::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVOperatorExtension, platform::Object>("HVOperatorExtension")
        .property("operator", &HVOperatorExtension::operator_, &HVOperatorExtension::setOperator)
        .build();
    return info;
}

void HVOperatorExtension::initWithOperator(const std::shared_ptr<HVOperator>& anOperator)
{
    // Written directly, not through changeValueForKey as in setOperator.
    _operator = anOperator;
}

void HVOperatorExtension::setOperator(const std::shared_ptr<HVOperator>& anOperator)
{
    changeValueForKey(u"operator", [&] { _operator = anOperator; });
}

bool HVOperatorExtension::canPerformAction(const QString&, QObject*)
{
    return false;
}
