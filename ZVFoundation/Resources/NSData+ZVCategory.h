#pragma once

// The enciphered resource container, as additions to data.
//
// A container is the marker "zvrx" followed by the content in AES-128-CBC with PKCS#7
// padding. Readers of resources pass every file through ZVMetaData, so a plain file and
// its enciphered form read the same.
//
// The key comes, in this order, from ZVSetMetaData, the user default "ZVResourceKey",
// the bundle's information key "ZVResourceKey" (each 32 hexadecimal digits), and the
// built-in value the shipped resources are enciphered with. The initialisation vector is
// the one set with ZVSetMetaDataUTF8, else the key.

#include <QByteArray>
#include <QString>

#include <optional>

namespace ZVCategory {

// The setting that replaces the built-in key.
inline const QString ZVResourceKeyDefaultsKey = QStringLiteral("ZVResourceKey");

// The marker that opens a container.
inline constexpr char ZVMetaDataMarker[] = "zvrx";

// Replace the key (or the initialisation vector) for the rest of the process: a copy of
// `data` padded with zero bytes to 16, or its first 16 bytes. A null QByteArray goes
// back to the default.
void ZVSetMetaData(const QByteArray& data);
void ZVSetMetaDataUTF8(const QByteArray& data);

// The key in effect (16 bytes) and the initialisation vector in effect (16 bytes).
QByteArray ZVGetMetaData();
QByteArray ZVGetMetaDataUTF8();

// Whether `data` is a container: at least one byte after the marker.
bool ZVHasMetaData(const QByteArray& data);

// The deciphered content of a container; `data` itself when it is no container or does
// not decipher.
QByteArray ZVMetaData(const QByteArray& data);

// `data` enciphered into a container; `data` itself when enciphering fails.
QByteArray ZVMetaDataUTF8(const QByteArray& data);

// The whole file at `path`, deciphered when it is a container; nothing when it cannot
// be read or is a container that does not decipher.
// The resource readers stand on it.
std::optional<QByteArray> ZVMetaDataContentsOfFile(const QString& path);

}  // namespace ZVCategory
