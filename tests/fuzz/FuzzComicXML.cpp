// A package's "index.xml": whatever it holds reads as a comic (or nothing) without harm,
// and a comic that was read writes again, reads back and writes the same bytes (written
// each time from the history it was read with, the dates of the saves left out).

#include "FuzzSupport.h"

#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <QRegularExpression>

namespace {

QByteArray write(const std::shared_ptr<Dodud>& comic)
{
    comic->resetRevisionHistory();
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    archiver.encodeRootObject(platform::Value(comic));
    static const QRegularExpression date(QStringLiteral("\\d{4}-\\d\\d-\\d\\d%20\\d\\d:\\d\\d:\\d\\d%20\\+0000"));
    return QString::fromUtf8(archiver.xmlData()).replace(date, QStringLiteral("DATE")).toUtf8();
}

std::shared_ptr<Dodud> read(const QByteArray& data)
{
    QList<ZVXMLUnarchiver::Warning> warnings;
    return ZVXMLUnarchiver::unarchiveObjectWithData(data, ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL,
                                                    &warnings)
        .objectAs<Dodud>();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    ZVDodudModelInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::shared_ptr<Dodud> comic = read(fuzzsupport::bytes(data, size));
    if (!comic)
        return 0;
    // Every comic read has a page and a master page, and indexes what lies on them.
    fuzzsupport::require(!comic->pages().empty() && comic->masterPage(), "a comic read has a page and a master page");
    for (const auto& element : comic->elements())
        fuzzsupport::require(element->dodud() == comic, "every indexed element belongs to the comic");
    const QByteArray written = write(comic);
    const std::shared_ptr<Dodud> back = read(written);
    fuzzsupport::require(back != nullptr, "a comic written reads back", QString::fromUtf8(written.left(2000)));
    // The first reading completes the stylesheet; from the second on the bytes stay.
    const QByteArray second = write(back);
    const std::shared_ptr<Dodud> again = read(second);
    fuzzsupport::require(again != nullptr, "a comic read back reads again");
    const QByteArray third = write(again);
    fuzzsupport::require(third == second, "a comic read back writes the same bytes",
                         QString::fromUtf8(second.left(2000)) + QStringLiteral("\n---\n") + QString::fromUtf8(third.left(2000)));
    return 0;
}
