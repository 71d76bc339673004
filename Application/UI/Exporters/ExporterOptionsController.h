#pragma once

// The owner of an exporter's interface file: loads the form registered under the
// exporter's nibName() ("PDF", "ImageFile", "ePub", "CBZ") with itself as the owner,
// keeps the form's objects while the exporter is the picker's current one, and frees
// them when it goes. The form's controls show the exporter's settings and hand every
// change to it; the exporter itself stays free of widgets and outlives its form when
// its export continues after the picker has closed.
//
// Main thread only.

#include <Application/Exporters/Base/Exporter.h>
#include <Application/UI/Exporters/PageRangeControls.h>

#include <Platform/UI/Events/Responder.h>

#include <QGroupBox>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class ExporterOptionsController : public platform::Responder {
public:
    // Loads the exporter's form at once.
    explicit ExporterOptionsController(const std::shared_ptr<Exporter>& exporter);
    ~ExporterOptionsController() override;
    ExporterOptionsController(const ExporterOptionsController&) = delete;
    ExporterOptionsController& operator=(const ExporterOptionsController&) = delete;

    std::shared_ptr<Exporter> exporter() const { return _exporter.lock(); }
    // The options view the picker shows (null when the exporter has no form).
    QWidget* optionsView() const { return _accessoryView; }

    // Outlets the forms connect.
    QPointer<QWidget> _accessoryView;
    QPointer<ToonfoldUI::PageRangeControls> _pageRange;
    QPointer<QGroupBox> _jpegQualityBox;

private:
    std::weak_ptr<Exporter> _exporter;
    std::vector<QPointer<QObject>> _topLevelObjects;
};
