#pragma once

// The application's document types: the stand-in for the type declarations a bundle
// exports, and the document controller's type table. Each names one type identifier
// (TFDocumentTypes.h) with the description the document architecture uses as its type
// name (platform::DocumentType::name), its file name extensions, whether it is
// a folder (a package) and a MIME type for the desktop's file associations. The single-
// file archives of both generations begin with the bytes "dFnT", which tell them apart
// from other files whatever their names (docs/document-files.md).

#include <Application/Documents/Files/TFDocumentTypes.h>

#include <Platform/Core/Documents/DocumentType.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace ToonfoldDocuments {

// Template packages are named so in template folders (the template chooser lists them).
inline const QString TFTemplateTypeExtension = QStringLiteral("tftemplate");
inline const QString TF2TemplateTypeExtension = QStringLiteral("tf2tpl");
// Panel-layout files.
inline const QString TFLayoutTypeExtension = QStringLiteral("tflayout");
inline const QString TF2LayoutTypeExtension = QStringLiteral("tf2lyt");
// The first bytes of a single-file archive.
inline const QByteArray ArchiveMagic = QByteArrayLiteral("dFnT");

class DodudDocumentTypes {
public:
    DodudDocumentTypes() = delete;

    // Every type the application knows, current generation first, in the order a lookup by
    // extension tries them.
    static const std::vector<platform::DocumentType>& declarations();
    // UTIFromTypeName: the identifier of the declaration whose description is the name; a
    // name that is no description (an identifier, say) comes back unchanged. The table is
    // built at the first call and never again.
    static QString UTIFromTypeName(const QString& typeName);
    // Current-generation identifiers begin so; a document of any other type opens untitled.
    static bool isCurrentGenerationType(const QString& identifier);
};

}  // namespace ToonfoldDocuments
