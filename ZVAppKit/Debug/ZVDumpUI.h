#pragma once

// The interface dump: for checking the localised interface without clicking through the
// application, a picture (PNG) of every top-level window and view of every registered
// interface file, written into base/application/language, where base is the user
// default "dumpPath" (by default "~/Documents/DumpUI"), application the program's file
// name and language the first of "AppleLanguages" (else the first interface language of
// the system). Files are named prefix + interface name + "_" + class + "_" + index of
// the top-level object (every top-level object counted) + ".png".
//
// The entry point calls ZVDumpUI as soon as the application object exists and before
// anything else starts. Main thread only.

#include <QString>

// Returns at once unless the user default "dump" is YES; otherwise writes the pictures,
// logs "--- UI dumped to <folder>" and ends the process with status 0.
void ZVDumpUI();

namespace ZVAppKit {

// Creates base, base/application and base/application/language, one level at a time
// (failures ignored), and returns the language folder.
QString prepareDumpFolder();

// Writes the pictures of every registered interface file into the folder; returns the
// number of files written.
int dumpViewsFromBundle(const QString& outputFolder, const QString& bundlePrefix = {});

// One folder level; any failure (an existing folder too) is ignored.
void createDirectoryAtPath(const QString& path);

}  // namespace ZVAppKit
