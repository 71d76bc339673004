#include "ZVDodudModelInitialize.h"

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVGraphicsKit/Coding/ZVXMLGraphicsCoding.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Core/ClassRegistry.h>

#include <mutex>

void ZVDodudModelInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZVGraphicsKitInstallXMLCoders();
        ZVGradient::registerClasses();

        platform::registerClass<Element>();
        platform::registerClass<GroupElement>();
        platform::registerClass<Page>();
        platform::registerClass<Panel>();
        platform::registerClass<ImageHandle>();
        platform::registerClass<StyleDef>();
    });
}
