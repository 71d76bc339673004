#include <Application/Documents/Files/DodudDocumentTypes.h>

#include <gtest/gtest.h>

#include <QSet>

namespace {

using namespace ToonfoldDocuments;

// Descriptions map to identifiers; an identifier passed as a type name is its own
// identifier, and a name that is neither passes through unchanged.
TEST(DocumentTypesTest, TypeNamesMapToIdentifiers)
{
    const std::pair<QString, QString> cases[] = {
        {u"Toonfold Document"_qs, TFDocumentUTIType},
        {u"Toonfold Archive"_qs, TFArchiveUTIType},
        {u"Toonfold 2 Archive"_qs, TF2ArchiveUTIType},
        {u"Toonfold 1 Archive"_qs, TF1ArchiveUTIType},
        {TFDocumentUTIType, TFDocumentUTIType},
        {TF2TemplateUTIType, TF2TemplateUTIType},
        {u"Portable Document Format"_qs, u"Portable Document Format"_qs},
        {QString(), QString()},
    };
    for (const auto& [name, identifier] : cases)
        EXPECT_EQ(DodudDocumentTypes::UTIFromTypeName(name), identifier) << name.toStdString();
}

// Every identifier is declared once, with a description, extensions, a MIME type; only
// the current package and archive are written, and both archives carry the magic.
TEST(DocumentTypesTest, TheTableDeclaresEveryIdentifierOnce)
{
    const QSet<QString> identifiers{TFArchiveUTIType,   TFDocumentUTIType,  TFTemplateUTIType,
                                    TF2ArchiveUTIType,  TF2DocumentUTIType, TF2TemplateUTIType,
                                    TF1ArchiveUTIType,  TF1DocumentUTIType, TF1TemplateUTIType};
    QSet<QString> declared, descriptions;
    for (const platform::DocumentType& d : DodudDocumentTypes::declarations()) {
        EXPECT_FALSE(declared.contains(d.identifier)) << d.identifier.toStdString();
        declared.insert(d.identifier);
        descriptions.insert(d.name);
        EXPECT_FALSE(d.extensions.isEmpty()) << d.identifier.toStdString();
        EXPECT_TRUE(d.mimeType.startsWith(u"application/x-toonfold")) << d.identifier.toStdString();
        EXPECT_EQ(d.isWritable, d.identifier == TFArchiveUTIType || d.identifier == TFDocumentUTIType) << d.identifier.toStdString();
        EXPECT_EQ(d.magic == ArchiveMagic, d.identifier == TFArchiveUTIType || d.identifier == TF2ArchiveUTIType)
            << d.identifier.toStdString();
        EXPECT_EQ(d.isPackage, !(d.identifier.endsWith(u"archive"))) << d.identifier.toStdString();
    }
    EXPECT_EQ(declared, identifiers);
    EXPECT_EQ(descriptions.size(), identifiers.size());
    EXPECT_TRUE(DodudDocumentTypes::isCurrentGenerationType(TFTemplateUTIType));
    EXPECT_FALSE(DodudDocumentTypes::isCurrentGenerationType(TF2DocumentUTIType));
    EXPECT_FALSE(DodudDocumentTypes::isCurrentGenerationType(TF1ArchiveUTIType));
}

}  // namespace
