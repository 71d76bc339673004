#include <ZVDodudKit/Model/Panels/Panel.h>

#include <ZVDodudKit/Model/Styles/StyleDefaults.h>

const platform::ClassInfo& Panel::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Panel, Element>("Panel").build();
    return info;
}

std::vector<std::shared_ptr<Panel>> Panel::panels() const
{
    return {std::const_pointer_cast<Panel>(std::static_pointer_cast<const Panel>(shared_from_this()))};
}

QStringList Panel::requiredStyleFragments()
{
    return ZVDodudModel::requiredStyleFragmentsOfClass(QStringLiteral("Panel"));
}

Element::ElementList Panel::clippedElements() const
{
    ElementList clipped;
    const std::shared_ptr<Element> owner = this->owner();
    if (!owner)
        return clipped;
    for (const auto& element : owner->elements())
        if (element.get() != this && element->panel().get() == this && element->shouldClip())
            clipped.push_back(element);
    return clipped;
}
