#pragma once

// What the export window tests share: a small comic whose pages carry drawn thumbnails,
// a document window on a chosen screen, the export settings cleared around each test, a
// delegate that records its calls, answering the save panel through its dialog, waiting
// for a label's text during the export's pumps, and screenshots into test-output/export.

#include <Application/Exporters/Base/ExporterDelegate.h>

#include <Platform/Core/Geometry.h>

#include <QString>

#include <functional>
#include <memory>

class Dodud;
class QImage;
class QLabel;
class QTimer;
class QWidget;
class WindowExporterSheets;

namespace exportuitest {

// A comic of `count` blank pages of the size, each with a thumbnail showing its number.
std::shared_ptr<Dodud> comicWithPages(int count, platform::Size pageSize = platform::Size(400, 600));

// Removes every stored export setting ("ExporterDirectory" and the exporters' keys).
void clearExportSettings();

// Records exportDidEnd; `onEnd` runs inside it (where a document releases the picker).
class RecordingDelegate : public ExporterDelegate {
public:
    void exportDidEnd(Exporter* exporter) override
    {
        ++calls;
        lastExporter = exporter;
        if (onEnd)
            onEnd();
    }
    int calls = 0;
    Exporter* lastExporter = reinterpret_cast<Exporter*>(1);
    std::function<void()> onEnd;
};

// Answers the open save panel of the sheets with the path (OK), or leaves it in the
// folder with Cancel. False when no panel is open.
bool answerSavePanel(WindowExporterSheets& sheets, const QString& path);
bool cancelSavePanel(WindowExporterSheets& sheets, const QString& folder);

// A timer that runs at every pump of the export (0 ms, repeating) and calls `action`
// once, the first time the label (looked up each time) reads `text`. Owned by the caller.
std::unique_ptr<QTimer> whenLabelReads(std::function<QLabel*()> label, const QString& text, std::function<void()> action);

// Puts the window on the offscreen screen of that device pixel ratio.
void moveToScreenOfRatio(QWidget* window, qreal ratio);

// Writes the widget's picture to test-output/export/<name> at the widget's ratio.
void saveScreenshot(QWidget* widget, const QString& name);

}  // namespace exportuitest
