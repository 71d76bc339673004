#pragma once

// The namespace of the application's own classes in its XML object graphs (the comic's
// "index.xml.gz", "script.xml", the script fragments of the pasteboard): elements named
// by class with this prefix.

#include <QString>

namespace ZVDodudModel {

inline const QString DocumentNamespacePrefix = QStringLiteral("tf");
inline const QString DocumentNamespaceURL = QStringLiteral("http://www.zorvane.com/xml/tf");

}  // namespace ZVDodudModel
