// Property lists in both formats (settings, chains, filter descriptions, font groups).
// What was read writes again in the format it came in and reads back equal.

#include "FuzzSupport.h"

#include <Platform/Core/PropertyListSerialization.h>

#include <algorithm>

using platform::PropertyListFormat;
using platform::PropertyListSerialization;

namespace {

// Where two values first differ, for the report.
QString difference(const platform::Value& a, const platform::Value& b, const QString& where)
{
    if (a.kind() == platform::Value::Kind::Map && b.kind() == platform::Value::Kind::Map) {
        for (auto it = a.toMap().begin(); it != a.toMap().end(); ++it) {
            if (!b.toMap().contains(it.key()))
                return where + u'/' + it.key() + QStringLiteral(": missing");
            if (!(it.value() == b.toMap().value(it.key())))
                return difference(it.value(), b.toMap().value(it.key()), where + u'/' + it.key());
        }
    } else if (a.kind() == platform::Value::Kind::List && b.kind() == platform::Value::Kind::List) {
        for (qsizetype i = 0; i < std::min(a.toList().size(), b.toList().size()); ++i) {
            if (!(a.toList()[i] == b.toList()[i]))
                return difference(a.toList()[i], b.toList()[i], where + u'/' + QString::number(i));
        }
    }
    return QStringLiteral("%1: %2 (kind %3, type '%4') became %5 (kind %6, type '%7')")
        .arg(where, a.description().left(200)).arg(int(a.kind())).arg(QChar::fromLatin1(a.typeCode() ? a.typeCode() : '-'))
        .arg(b.description().left(200)).arg(int(b.kind())).arg(QChar::fromLatin1(b.typeCode() ? b.typeCode() : '-'));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PropertyListFormat format = PropertyListFormat::XML;
    const platform::Value plist = PropertyListSerialization::propertyListWithData(fuzzsupport::bytes(data, size), &format);
    if (plist.isNil())
        return 0;
    // A date beyond the range the formats store can be read but not written.
    const QByteArray written = PropertyListSerialization::dataWithPropertyList(plist, format);
    if (written.isNull())
        return 0;
    PropertyListFormat again = format;
    const platform::Value back = PropertyListSerialization::propertyListWithData(written, &again);
    fuzzsupport::require(back == plist && again == format, "a property list reads back as it was written",
                         difference(plist, back, QString()));
    return 0;
}
