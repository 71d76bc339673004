// Script fragments on the pasteboard, from any program: whatever the data holds reads as
// a fragment (or nothing) without harm, and a fragment read writes and reads back equal.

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
    fuzzsupport::require(back->text() == fragment->text() && back->type() == fragment->type() && back->subtype() == fragment->subtype()
                            && back->continuations() == fragment->continuations(),
                        "a fragment reads back equal", QString::fromUtf8(written.left(2000)));
    return 0;
}
