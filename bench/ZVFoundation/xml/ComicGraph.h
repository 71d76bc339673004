#pragma once

// The comic-sized object graph that the XML benchmarks write and read: 500 pages of 398
// elements each (with the kinds of fields the comic model stores: a name, a frame, an
// angle, a tag, a flag, a shared style, a conditional link to the page) and 200 styles,
// 199,701 objects in all, about 97 MB of XML.

#include <Platform/Core/Value.h>

#include <QByteArray>
#include <QString>

namespace benchgraph {

inline constexpr int PageCount = 500;
inline constexpr int ElementsPerPage = 398;
inline constexpr int StyleCount = 200;
inline constexpr int ObjectCount = 1 + StyleCount + PageCount * (1 + ElementsPerPage);

inline const QString Prefix = QStringLiteral("tf");
inline const QString URL = QStringLiteral("http://www.zorvane.com/toonfold");

// Registers the graph's classes with the runtime (once).
void registerClasses();
// The graph, made once.
const platform::Value& comic();
// Its XML text, written once.
const QByteArray& comicXML();
// Whether `root` is a comic of the graph's shape (the objects counted, the links checked).
bool isComic(const platform::Value& root);

}  // namespace benchgraph
