#pragma once

// This application's answers to the application delegate's recovery of the working
// folder after a crash (ZVAppController's hooks): which entries are comics to offer
// again (the current archive and package types, as the document controller tells them
// from their contents), and which names are the application's own special entries that
// stay ("." names, "ImageCache", the asset catalogue's cache folder, "FiltersThumbs").

#include <QString>
#include <QStringList>

namespace ToonfoldDocuments {

class WorkingFolderRecovery {
public:
    // The current archive and package types.
    static QStringList documentTypes();
    // The type the shared document controller gives the entry; empty when none.
    static QString typeForContentsOfPath(const QString& path);
    // Whether the entry name is one of the special names kept in the folder.
    static bool shouldIgnoreTempPath(const QString& name);
};

}  // namespace ToonfoldDocuments
