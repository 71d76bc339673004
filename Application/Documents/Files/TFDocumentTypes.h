#pragma once

// The type identifiers of the three generations of comic documents. The current ones
// begin with "com.zorvane.toonfold.format."; a document of any other type opens
// untitled and is saved in a current type.

#include <QString>

inline const QString TFArchiveUTIType = QStringLiteral("com.zorvane.toonfold.format.archive");
inline const QString TFDocumentUTIType = QStringLiteral("com.zorvane.toonfold.format.bundle");
inline const QString TFTemplateUTIType = QStringLiteral("com.zorvane.toonfold.format.template");
inline const QString TF2ArchiveUTIType = QStringLiteral("com.zorvane.toonfold2.archive");
inline const QString TF2DocumentUTIType = QStringLiteral("com.zorvane.toonfold2.document");
inline const QString TF2TemplateUTIType = QStringLiteral("com.zorvane.toonfold2.template");
inline const QString TF1ArchiveUTIType = QStringLiteral("com.zorvane.toonfold.archive");
inline const QString TF1DocumentUTIType = QStringLiteral("com.zorvane.toonfold.document");
inline const QString TF1TemplateUTIType = QStringLiteral("com.zorvane.toonfold.template");
