#include <ZVDodudKit/Model/Elements/GroupElement.h>

const platform::ClassInfo& GroupElement::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<GroupElement, Element>("GroupElement").build();
    return info;
}
