#pragma once

// One kind of document the application reads or writes: what the document controller's
// table holds for it (the stand-in for the bundle's declared document types).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

struct DocumentType {
    // The type identifier ("com.example.format.archive"): what documents record as their
    // file type.
    QString identifier;
    // The type's name as the user sees it; the document architecture also accepts it
    // wherever a type is asked for.
    QString name;
    // File name extensions without the dot, the preferred one first. Compared without
    // regard to case.
    QStringList extensions;
    // A document of this type is a folder (a package) rather than one file.
    bool isPackage = false;
    // The type's MIME type, for the desktop's file associations.
    QString mimeType;
    // The bytes a file of this type begins with, when the type has such a signature: it
    // tells the type of a file whose extension says nothing.
    QByteArray magic;
    // The application can save documents in this type.
    bool isWritable = true;
};

}  // namespace platform
