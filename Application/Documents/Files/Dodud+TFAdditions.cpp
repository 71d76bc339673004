/*
 * Walks a comic's element tree depth first and gathers its texts into one table, handed by
 * reference through the recursion. Key and value are the same string, so a text met twice cannot
 * bring in a conflicting value.
 */
#include <Application/Documents/Files/Dodud+TFAdditions.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Text/TextElement.h>

#include <Platform/Text/AttributedString.h>

namespace ToonfoldDocuments {

namespace {

void extractStringsFromElement(const Element& element, platform::StringsFile::Table& table)
{
    if (const auto* text = dynamic_cast<const TextElement*>(&element)) {
        const QString plain = text->string().string();
        table.insert(plain, plain);
    } else if (const auto* lettering = dynamic_cast<const Lettering*>(&element)) {
        table.insert(lettering->string(), lettering->string());
    }
    // Runs for texts and letterings too, so elements nested in them are also collected; an empty
    // list ends the recursion.
    for (const std::shared_ptr<Element>& sub : element.elements())
        extractStringsFromElement(*sub, table);
}

}  // namespace

platform::StringsFile::Table localizableStrings(const Dodud& dodud)
{
    platform::StringsFile::Table table;
    for (const std::shared_ptr<Element>& element : dodud.elements())
        extractStringsFromElement(*element, table);
    return table;
}

}  // namespace ToonfoldDocuments
