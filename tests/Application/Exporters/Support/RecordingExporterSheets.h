#pragma once

// A stand-in for the document window's sheets in exporter tests: it records what the
// export shows (the save panel asked for, the progress sheet's steps, the alerts) and
// answers the save panel with a prepared result. `onPump` runs at each pump of the
// progress sheet, with the last position shown, so a test can press Cancel there.

#include <Application/Exporters/Base/ExporterSheets.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace exportertest {

class RecordingExporterSheets : public ExporterSheets {
public:
    void beginSavePanel(const SavePanel& panel, std::function<void(const SavePanelResult&)> completion) override
    {
        savePanels.push_back(panel);
        events.append(QStringLiteral("save panel"));
        if (savePanelAnswer)
            completion(*savePanelAnswer);
        else
            pendingSavePanel = std::move(completion);
    }
    void beginProgressSheet(int numPages) override { events.append(QStringLiteral("begin %1").arg(numPages)); }
    void showPageProgress(int position) override
    {
        lastPosition = position;
        positions.push_back(position);
        events.append(QStringLiteral("page %1").arg(position));
    }
    void pumpProgress() override
    {
        ++pumps;
        if (onPump)
            onPump(lastPosition);
    }
    void endProgressSheet() override { events.append(QStringLiteral("end")); }
    void showAlert(const Alert& alert) override
    {
        alerts.push_back(alert);
        events.append(QStringLiteral("alert ") + alert.title);
    }

    QStringList alertMessages() const
    {
        QStringList messages;
        for (const Alert& a : alerts)
            messages.append(a.message);
        return messages;
    }

    std::optional<SavePanelResult> savePanelAnswer;   // none: the panel stays open (pendingSavePanel)
    std::function<void(const SavePanelResult&)> pendingSavePanel;
    std::function<void(int position)> onPump;

    std::vector<SavePanel> savePanels;
    std::vector<Alert> alerts;
    std::vector<int> positions;
    QStringList events;
    int lastPosition = 0;
    int pumps = 0;
};

}  // namespace exportertest
