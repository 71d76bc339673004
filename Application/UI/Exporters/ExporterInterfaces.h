#pragma once

// The interface files of the export: the exporter picker ("ExportersWindowController"),
// the exporters' option views under their nibName() ("PDF", "ImageFile", "ePub", "CBZ")
// and the export progress sheet (WindowExporterSheets::ProgressSheetNibName), built in
// code. The option views read their menus from Resources/Interfaces/<nibName>.plist,
// the same files their exporters read.

namespace ToonfoldUI {

void registerExporterInterfaces();

}  // namespace ToonfoldUI
