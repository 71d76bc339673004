// A first-version comic's "DodudData.tfc": whatever it holds reads as a comic (or
// nothing) without harm; a comic read has a page and a master page, indexes only what
// belongs to it, keeps bubbles and tails inside their balloons, and writes in today's
// format as a document that reads back.

#include "FuzzSupport.h"

#include <Application/Model/Dodud/Dodud+XMLAdditions.h>
#include <Application/Model/Dodud/LegacyReadContext.h>

#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    ZVDodudModelInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LegacyReadContext context;
    const std::shared_ptr<Dodud> comic = ToonfoldModel::dodudWithData(fuzzsupport::bytes(data, size), context);
    if (!comic)
        return 0;
    ToonfoldModel::updateModelFromLegacyDodud(*comic);
    fuzzsupport::require(!comic->pages().empty() && comic->masterPage(), "a comic read has a page and a master page");
    for (const auto& element : comic->elements())
        fuzzsupport::require(element->dodud() == comic, "every indexed element belongs to the comic");
    for (const auto& page : comic->pages())
        for (const auto& element : page->elements())
            fuzzsupport::require(!dynamic_cast<Bubble*>(element.get()) && !dynamic_cast<Tail*>(element.get()),
                                 "no bubble or tail lies on a page");
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    archiver.encodeRootObject(platform::Value(comic));
    QList<ZVXMLUnarchiver::Warning> warnings;
    const auto back = ZVXMLUnarchiver::unarchiveObjectWithData(archiver.xmlData(), ZVDodudModel::DocumentNamespacePrefix,
                                                               ZVDodudModel::DocumentNamespaceURL, &warnings)
                          .objectAs<Dodud>();
    fuzzsupport::require(back != nullptr, "a converted comic reads back", QString::fromUtf8(archiver.xmlData().left(2000)));
    return 0;
}
