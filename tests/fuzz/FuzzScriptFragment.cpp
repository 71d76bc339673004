// Script fragments on the pasteboard, from any program: whatever the data holds reads as
// a fragment (or nothing) without harm, and a fragment read writes again; read back it
// has its type, subtype, texts and continuations and writes the same bytes (values the
// coders store with fewer digits, such as huge font sizes, settle at the first write).

#include "FuzzSupport.h"

#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <ZVDodudKit/Model/Script/HVScriptAppKitFragment.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    ZVDodudModelInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto fragment = HVScriptAppKitFragment::fragmentWithPasteboardPropertyList(fuzzsupport::bytes(data, size));
    if (!fragment)
        return 0;
    const QByteArray written = fragment->pasteboardPropertyListForType(HVScriptFragmentUTI);
    const auto back = HVScriptAppKitFragment::fragmentWithPasteboardPropertyList(written);
    fuzzsupport::require(back != nullptr, "a fragment written reads back", QString::fromUtf8(written.left(2000)));
    fuzzsupport::require(back->text().string() == fragment->text().string() && back->type() == fragment->type()
                             && back->subtype() == fragment->subtype()
                             && back->continuations().size() == fragment->continuations().size(),
                         "a fragment reads back with its texts and types", QString::fromUtf8(written.left(2000)));
    const QByteArray again = back->pasteboardPropertyListForType(HVScriptFragmentUTI);
    fuzzsupport::require(again == written, "a fragment read back writes the same bytes",
                         QString::fromUtf8(written.left(2000)) + QStringLiteral("\n---\n") + QString::fromUtf8(again.left(2000)));
    return 0;
}
