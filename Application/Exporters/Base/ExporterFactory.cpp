/*
 * Keeps two tables: the classes known by name, and the list of available ones built from them on
 * first use. Registration has to come before that first use, since loading is what copies a class
 * into the list.
 */
#include <Application/Exporters/Base/ExporterFactory.h>

#include <QHash>

#include <optional>

namespace {

QHash<QString, const ExporterClass*>& knownClasses()
{
    static QHash<QString, const ExporterClass*> classes;
    return classes;
}

// The optional tells "not loaded yet" from "loaded, but nothing is available", so an empty result
// is not computed again.
std::optional<QList<const ExporterClass*>>& registry()
{
    static std::optional<QList<const ExporterClass*>> loaded;
    return loaded;
}

}  // namespace

const QStringList& ExporterFactory::exporterClassNames()
{
    static const QStringList names{
        QStringLiteral("PDF_Exporter"),   QStringLiteral("ImageFile_Exporter"), QStringLiteral("Photos_Exporter"),
        QStringLiteral("iPhoto_Exporter"), QStringLiteral("ePub_Exporter"),     QStringLiteral("CBZ_Exporter"),
    };
    return names;
}

const QList<const ExporterClass*>& ExporterFactory::availableExporters()
{
    loadExporters();
    return *registry();
}

void ExporterFactory::loadExporters()
{
    if (registry())
        return;
    QList<const ExporterClass*> classes;
    for (const QString& name : exporterClassNames()) {
        const ExporterClass* cls = exporterClassNamed(name);
        if (cls && cls->isAvailable())
            classes.append(cls);
    }
    registry() = std::move(classes);
}

void ExporterFactory::registerExporterClass(const ExporterClass& cls)
{
    // Only the address is stored, so the class object must outlive its registration.
    knownClasses().insert(cls.name, &cls);
}

const ExporterClass* ExporterFactory::exporterClassNamed(const QString& name)
{
    return knownClasses().value(name, nullptr);
}

void ExporterFactory::unloadExporters()
{
    // References handed out earlier by availableExporters are invalid after this.
    registry().reset();
}

void ExporterFactory::unregisterExporterClass(const QString& name)
{
    knownClasses().remove(name);
}
