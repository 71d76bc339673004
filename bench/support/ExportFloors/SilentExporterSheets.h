#pragma once

// The sheets of an export run by a benchmark: the save panel answers at once with the
// path it was made with, nothing is shown, and an alert ends the program (a benchmark
// of a failed export measures nothing).

#include <Application/Exporters/Base/ExporterSheets.h>

#include <QString>

namespace tfbench {

class SilentExporterSheets : public ExporterSheets {
public:
    explicit SilentExporterSheets(QString path) : m_path(std::move(path)) {}
    void beginSavePanel(const SavePanel& panel, std::function<void(const SavePanelResult&)> completion) override;
    void beginProgressSheet(int) override {}
    void showPageProgress(int) override {}
    void endProgressSheet() override {}
    void showAlert(const Alert& alert) override;

private:
    QString m_path;
};

}  // namespace tfbench
