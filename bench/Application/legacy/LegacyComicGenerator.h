#pragma once

// A large first-version comic for the benchmarks: pages of four panels (one of a drawn
// outline), pictures clipped by them, captions of styled text, a balloon of two bubbles
// and a tail, and lettering bent through its six points, with named styles of every
// group. Made the same way every time.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tfbench {

// "DodudData.tfc" of a comic of that many pages whose pictures are `pictureNames`.
QByteArray makeLegacyComicXML(int pageCount, const QStringList& pictureNames);

// The archive of such a comic, with the pictures (copied into its "Images" folder),
// packed with the archive container at `archivePath`. False when a file could not be
// written.
bool writeLegacyComicArchive(const QString& archivePath, int pageCount, const QStringList& picturePaths);

}  // namespace tfbench
