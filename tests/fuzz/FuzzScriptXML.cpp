// A package's "script.xml": whatever it holds reads as a script (or nothing) without
// harm, and a script that was read writes again, reads back and writes the same bytes.

#include "FuzzSupport.h"

#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

namespace {

// Each call uses a fresh archiver, so no state carries over from one write to the next. The
// namespace prefix and URL are the same ones that read passes.
QByteArray write(const platform::Value& root)
{
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    archiver.encodeRootObject(root);
    return archiver.xmlData();
}

// Gives the root object untyped, leaving the caller to ask for a Script. Warnings are dropped, so
// a document that reads with complaints still goes on to the checks.
platform::Value read(const QByteArray& data)
{
    QList<ZVXMLUnarchiver::Warning> warnings;
    return ZVXMLUnarchiver::unarchiveObjectWithData(data, ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL,
                                                    &warnings);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    // The model is set up once per process, before the first input is read.
    ZVDodudModelInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto script = read(fuzzsupport::bytes(data, size)).objectAs<Script>();
    if (!script)
        return 0;
    // Every script read has the tables the parser needs.
    fuzzsupport::require(script->metaData() != nullptr, "a script read has its settings");
    // The loop dereferences the settings for each type, so the null check has to come first.
    for (const QString& type : ScriptMetaData::standardElementTypes())
        fuzzsupport::require(script->metaData()->metaDataForElementType(type) != nullptr, "a script read has every standard table", type);
    // The first write is the reference, not the input, whose layout may differ from the archiver's
    // for the same script.
    const QByteArray written = write(platform::Value(script));
    const auto back = read(written).objectAs<Script>();
    fuzzsupport::require(back != nullptr, "a script written reads back", QString::fromUtf8(written.left(2000)));
    const QByteArray again = write(platform::Value(back));
    // The comparison covers all bytes but the report shows only the first 2000 of each, so a
    // difference at byte 3000 fails with two excerpts that look alike.
    fuzzsupport::require(again == written, "a script read back writes the same bytes",
                        QString::fromUtf8(written.left(2000)) + QStringLiteral("\n---\n") + QString::fromUtf8(again.left(2000)));
    return 0;
}
