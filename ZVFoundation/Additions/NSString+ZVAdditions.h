#pragma once

// Additions to strings: new identifiers, numbered names, e-mail and XML text, paths and
// their type identifiers.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace ZVAdditions {

// A new UUID in its standard text form, upper case: 8-4-4-4-12 hexadecimal digits.
QString stringWithUUID();

// Whether the path lies where temporary files live: under "/tmp", under the user's
// temporary folder, or inside a photo library package.
bool isTemporaryPath(const QString& path);

// The simple test the mailing-list dialog applies: at least 6 characters, an "@" that is
// not the first, a "." after the character following it, and two characters after that ".".
bool isValidEmailAddress(const QString& address);

// The text with "&", "<", ">", the double quote and "'" replaced by their XML entities.
QString xmlEncoding(const QString& text);

// The components joined by the separator; an empty string for no components.
QString stringByJoiningComponents(const QStringList& components, const QString& separator);

// The numbered successor of a name: "Style" gives "Style 2", "Style 9" gives "Style 10";
// only a last blank-separated word that reads as an integer is counted up.
QString nextString(const QString& name);

// The path as the file system spells it.
QByteArray unixFileSystemRepresentation(const QString& path);

// A copy with every UTF-16 unit for which `isMember` answers true replaced by `replacement`.
QString zvStringByReplacingOccurrencesOfCharactersInSet(const QString& text, const std::function<bool(char16_t)>& isMember,
                                                        QChar replacement);

// Aliases do not exist here: the path itself.
QString resolveAliasFile(const QString& path);

// The preferred uniform type identifier for the path's extension; a null string when none
// is known. The project's own types come from a table, pictures from the MIME database.
QString UTType(const QString& path);
// Whether the path's type identifier is, or derives from, `type`; false without one.
bool filePathConformsToUTType(const QString& path, const QString& type);

// Equality after canonical precomposition (Unicode NFC).
bool zvNormalizedIsEqualToString(const QString& a, const QString& b);

}  // namespace ZVAdditions
