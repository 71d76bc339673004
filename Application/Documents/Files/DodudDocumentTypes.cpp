/*
 * Keeps the table of file types as one static list and answers questions about type names and
 * identifiers from it. The dictionary from type name to identifier is derived from that table at
 * the first name lookup and then kept, so a new row needs no second entry elsewhere. Both statics
 * live inside functions and are filled on first use. The generation test needs neither; it looks
 * just at the identifier's prefix.
 */
#include <Application/Documents/Files/DodudDocumentTypes.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <QHash>

namespace ToonfoldDocuments {

const std::vector<platform::DocumentType>& DodudDocumentTypes::declarations()
{
    // Row order matters where rows share an extension: "comicdoc" is both a single file and a
    // folder, and a search by extension alone meets the archive row first. Names must differ,
    // since they become dictionary keys and a later duplicate would replace the earlier one.
    static const std::vector<platform::DocumentType> table{
        {TFDocumentUTIType, QStringLiteral("Toonfold Document"), {QStringLiteral("toonfold")}, true,
         QStringLiteral("application/x-toonfold-document"), {}, true},
        {TFArchiveUTIType, QStringLiteral("Toonfold Archive"), {QStringLiteral("dodud")}, false,
         QStringLiteral("application/x-toonfold-archive"), ArchiveMagic, true},
        {TFTemplateUTIType, QStringLiteral("Toonfold Template"), {TFTemplateTypeExtension}, true,
         QStringLiteral("application/x-toonfold-template"), {}, false},
        {TF2DocumentUTIType, QStringLiteral("Toonfold 2 Document"), {QStringLiteral("tf2doc")}, true,
         QStringLiteral("application/x-toonfold2-document"), {}, false},
        {TF2ArchiveUTIType, QStringLiteral("Toonfold 2 Archive"), {QStringLiteral("tf2arc")}, false,
         QStringLiteral("application/x-toonfold2-archive"), ArchiveMagic, false},
        {TF2TemplateUTIType, QStringLiteral("Toonfold 2 Template"), {TF2TemplateTypeExtension}, true,
         QStringLiteral("application/x-toonfold2-template"), {}, false},
        {TF1ArchiveUTIType, QStringLiteral("Toonfold 1 Archive"), {QStringLiteral("comicdoc")}, false,
         QStringLiteral("application/x-toonfold1-archive"), {}, false},
        {TF1DocumentUTIType, QStringLiteral("Toonfold 1 Document"), {QStringLiteral("comicdoc")}, true,
         QStringLiteral("application/x-toonfold1-document"), {}, false},
        // Version-1 templates shared the template extension; a lookup by extension finds
        // the current template type first.
        {TF1TemplateUTIType, QStringLiteral("Toonfold 1 Template"), {TFTemplateTypeExtension}, true,
         QStringLiteral("application/x-toonfold1-template"), {}, false},
    };
    return table;
}

namespace {

QHash<QString, QString> buildTypeDictionary()
{
    QHash<QString, QString> dictionary;
    QStringList loaded;
    for (const platform::DocumentType& declaration : DodudDocumentTypes::declarations()) {
        // An empty name must not become a key, or looking up an empty name would yield an
        // identifier.
        if (declaration.identifier.isEmpty() || declaration.name.isEmpty())
            continue;
        dictionary.insert(declaration.name, declaration.identifier);
        // Collected beside the hash because a QHash does not keep the table's order for the log.
        loaded << declaration.name + QStringLiteral(" = ") + declaration.identifier;
    }
    ZV_INFO(QStringLiteral("loaded type declarations: (%1)").arg(loaded.join(QStringLiteral(", "))));
    ZV_INFO(QStringLiteral("Built UTIDictionary: {%1}").arg(loaded.join(QStringLiteral("; "))));
    return dictionary;
}

}  // namespace

QString DodudDocumentTypes::UTIFromTypeName(const QString& typeName)
{
    static const QHash<QString, QString> dictionary = buildTypeDictionary();
    // The name doubles as the default value. "Toonfold Archive" gives TFArchiveUTIType; "toonfold
    // archive" misses, since keys are compared by case, and is returned as it is.
    const QString identifier = dictionary.value(typeName, typeName);
    ZV_DEBUG(QStringLiteral("looked up typeName: '%1' retrieved: '%2'").arg(typeName, identifier));
    return identifier;
}

bool DodudDocumentTypes::isCurrentGenerationType(const QString& identifier)
{
    // The closing dot counts: "com.zorvane.toonfold.format2.x" does not match.
    return identifier.startsWith(QStringLiteral("com.zorvane.toonfold.format."));
}

}  // namespace ToonfoldDocuments
