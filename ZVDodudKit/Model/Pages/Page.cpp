#include <ZVDodudKit/Model/Pages/Page.h>

#include <ZVDodudKit/Model/Styles/StyleDefaults.h>

const platform::ClassInfo& Page::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Page, Element>("Page").build();
    return info;
}

std::uint64_t Page::zOrderIndexOfElement(const Element& element) const
{
    const ElementList& list = elements();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &element)
            return i;
    return NotFound;
}

QStringList Page::requiredStyleFragments()
{
    return ZVDodudModel::requiredStyleFragmentsOfClass(QStringLiteral("Page"));
}
