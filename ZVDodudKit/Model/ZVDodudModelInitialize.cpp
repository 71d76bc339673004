#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Elements/ElementClass.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Filters/FilterChain.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Pages/ArtGuide.h>
#include <ZVDodudKit/Model/Pages/ArtPage.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pages/PerspectiveArtGuide.h>
#include <ZVDodudKit/Model/Panels/ArtPanel.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Pictures/ImageFile.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageHelper.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Script/BalloonMetaDataTag.h>
#include <ZVDodudKit/Model/Script/HVScriptAppKitFragment.h>
#include <ZVDodudKit/Model/Script/HVScriptFragment.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptBalloonTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Stamps/Stamp.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/Text/Caption.h>
#include <ZVDodudKit/Model/Text/TextElement.h>
#include <ZVGraphicsKit/ZVGraphicsKitInitialize.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/ClassRegistry.h>
#include <Platform/Text/FontDatabase.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <mutex>

namespace {

// Older documents store editable paths and nodes under the names of their editable
// classes; there is one class of each here, and those names make it too.
const platform::ClassInfo& mutablePathClassInfo()
{
    // The entry names Path's class info as its parent and its factory returns a plain Path, so the
    // old name lives in the registry and has no C++ type behind it. The static keeps the returned
    // reference valid for the life of the process.
    static const platform::ClassInfo info(QStringLiteral("MutablePath"), &Path::staticClassInfo(),
                                          []() -> std::shared_ptr<platform::Object> { return std::make_shared<Path>(); });
    return info;
}

const platform::ClassInfo& mutablePathNodeClassInfo()
{
    // Same arrangement for nodes: a stored MutablePathNode comes back as a plain PathNode.
    static const platform::ClassInfo info(QStringLiteral("MutablePathNode"), &PathNode::staticClassInfo(),
                                          []() -> std::shared_ptr<platform::Object> { return std::make_shared<PathNode>(); });
    return info;
}

}  // namespace

void ZVDodudModelInitialize()
{
    // A second caller on another thread waits here until the first pass has finished, so it too
    // returns to a filled registry. Nothing called inside the lambda may call
    // ZVDodudModelInitialize again: re-entering the same flag would deadlock.
    static std::once_flag once;
    std::call_once(once, [] {
        ZVGraphicsKitInitialize();
        // The lettering families of the default styles that no free package ships get
        // their stand-ins (Resources/Fonts/StandIns.conf).
        const QString standIns =
            platform::Bundle::mainBundle().pathForResource(QStringLiteral("Fonts/StandIns"), QStringLiteral("conf"));
        // The empty test comes first so that the font database is not asked to load an empty path.
        // The logged path tells the cases apart: blank means the resource was not found, otherwise
        // the file was found but could not be set.
        if (standIns.isEmpty() || !platform::FontDatabase::shared().setStandInConfigurationFile(standIns))
            ZV_WARN(QStringLiteral("font stand-ins not loaded: %1").arg(standIns));
        // The GPU kit's filters and the presets that filter chains name.
        FilterChain::initialize();

        // A new stored class needs its own line in this list before documents can make it, with
        // registerElementClass if it is an element, so that its class operations are there too.
        ZVDodudModel::registerElementClass<Element>();
        ZVDodudModel::registerElementClass<GroupElement>();
        ZVDodudModel::registerElementClass<Page>();
        ZVDodudModel::registerElementClass<ArtPage>();
        platform::registerClass<ArtGuide>();
        platform::registerClass<PerspectiveArtGuide>();
        ZVDodudModel::registerElementClass<Panel>();
        ZVDodudModel::registerElementClass<ArtPanel>();
        ZVDodudModel::registerElementClass<Lettering>();
        ZVDodudModel::registerElementClass<Shape>();
        ZVDodudModel::registerElementClass<TextElement>();
        ZVDodudModel::registerElementClass<Caption>();
        ZVDodudModel::registerElementClass<Balloon>();
        ZVDodudModel::registerElementClass<Bubble>();
        ZVDodudModel::registerElementClass<Tail>();
        ZVDodudModel::registerElementClass<Image>();
        ZVDodudModel::registerElementClass<Stamp>();
        platform::registerClass<Path>();
        platform::registerClass<PathNode>();
        // These two are registered by their info objects, since registerClass<T> needs a C++ type
        // and the old names have none.
        platform::ClassRegistry::shared().registerClass(mutablePathClassInfo());
        platform::ClassRegistry::shared().registerClass(mutablePathNodeClassInfo());
        platform::registerClass<Dodud>();
        platform::registerClass<ImageFile>();
        platform::registerClass<ImageHandle>();
        platform::registerClass<ImageHelper>();
        platform::registerClass<ImageManager>();
        platform::registerClass<StyleDef>();
        platform::registerClass<Stylesheet>();
        platform::registerClass<ViewSettings>();
        platform::registerClass<Script>();
        platform::registerClass<ScriptMetaData>();
        platform::registerClass<ScriptElementTypeMetaData>();
        platform::registerClass<ScriptBalloonTypeMetaData>();
        platform::registerClass<BalloonMetaDataTag>();
        platform::registerClass<HVScriptFragment>();
        platform::registerClass<HVScriptAppKitFragment>();
    });
}
