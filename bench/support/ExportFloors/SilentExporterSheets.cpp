/*
 * Calls the save panel's completion with the stored path before returning, so no answer is
 * awaited, and turns an alert into exit status 1.
 */
#include <bench/support/ExportFloors/SilentExporterSheets.h>

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace tfbench {

void SilentExporterSheets::beginSavePanel(const SavePanel&, std::function<void(const SavePanelResult&)> completion)
{
    completion({1, m_path, QFileInfo(m_path).absolutePath()});
}

void SilentExporterSheets::showAlert(const Alert& alert)
{
    std::fprintf(stderr, "export failed: %s\n", qPrintable(alert.message));
    std::exit(1);
}

}  // namespace tfbench
