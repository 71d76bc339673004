// The XML object graph with the graphics kit's coders: whatever a document, a layer tree
// or a preset holds. Whatever was read must also write again (saving what was opened).

#include "FuzzSupport.h"

#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QList<ZVXMLUnarchiver::Warning> warnings;
    const platform::Value root = ZVXMLUnarchiver::unarchiveObjectWithData(fuzzsupport::bytes(data, size), QString(),
                                                                          QString(), &warnings);
    if (!root.isNil()) {
        ZVXMLArchiver archiver;
        archiver.encodeRootObject(root);
        (void)archiver.xmlData();
    }
    return 0;
}
