#pragma once

// The registry of the exporter classes that can run on this computer, in the order the
// export menu and the exporter picker list them: PDF, image files, Photos, iPhoto, EPUB,
// CBZ. A class is listed when it exists (its kit registered it by name) and is available
// when the registry is loaded; the registry is loaded once and kept for the run, so
// availability is decided once. Main thread only.

#include <Application/Exporters/Base/ExporterClass.h>

#include <QList>
#include <QString>
#include <QStringList>

class ExporterFactory {
public:
    // The class names the registry takes, in its order.
    static const QStringList& exporterClassNames();

    // The registry, loaded at the first call.
    static const QList<const ExporterClass*>& availableExporters();
    // Loads the registry unless it exists.
    static void loadExporters();

    // Makes an exporter class known by its name (the kit initialisers do this); a later
    // class of the same name replaces it. A class registered after the registry was
    // loaded stays out of it for the run.
    static void registerExporterClass(const ExporterClass& cls);
    static const ExporterClass* exporterClassNamed(const QString& name);

    // Tests: forgets the loaded registry, so that the next call loads it again, and the
    // class of a name.
    static void unloadExporters();
    static void unregisterExporterClass(const QString& name);
};
