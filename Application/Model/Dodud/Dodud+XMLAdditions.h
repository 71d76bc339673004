#pragma once

// A first-version comic: the XML of "DodudData.tfc" and the unpacked folder around it
// (the "Images" and "Thumbnails" folders) made into today's comic.

#include <Platform/Core/Error.h>
#include <Platform/Core/Value.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace tinyxml2 {
class XMLElement;
}  // namespace tinyxml2

class Dodud;
class LegacyReadContext;

namespace ToonfoldModel {

inline const QString LegacyMainFileName = QStringLiteral("DodudData.tfc");
inline const QString LegacyBackupFileName = QStringLiteral("DodudData~.tfc");

// The bytes as UTF-8: a file whose declaration names another encoding is converted, a
// UTF-16 or UTF-32 file by its byte-order mark. Null when the bytes are not what the
// encoding allows or the encoding is unknown.
std::optional<QByteArray> legacyXMLAsUTF8(const QByteArray& data, QString* problem = nullptr);

// dodudWithData:: the comic, or null when the XML does not parse (logged).
std::shared_ptr<Dodud> dodudWithData(const QByteArray& data, LegacyReadContext& context);
// dodudFromXML:: the comic of the root element.
std::shared_ptr<Dodud> dodudFromXML(const tinyxml2::XMLElement* root, LegacyReadContext& context);

// The comic of an unpacked first-version folder, pictures reconnected, thumbnails set
// and the model updated (updateModelFromLegacyDodud), with its default template page and
// master page. Null without "DodudData.tfc"
// and its backup (no error: `*missing` says so), or with a damaged XML file
// (ZVFileIOError -1006 for `displayPath`, "Unable to open %@\nbecause the file is damaged").
std::shared_ptr<Dodud> dodudFromLegacyFolder(const QString& folder, const QString& displayPath,
                                             QList<platform::ValueMap>* warnings, platform::Error* error,
                                             bool* missing = nullptr);

// What the open does after the comic is read: each balloon puts its tails at its first
// bubble and takes its centre and size from its parts (the reading deferred them, so the
// model upgrade's moves do not merge the outlines each time), and every element is marked
// as touched. A comic from dodudWithData is complete only after it.
void updateModelFromLegacyDodud(Dodud& dodud);

}  // namespace ToonfoldModel
