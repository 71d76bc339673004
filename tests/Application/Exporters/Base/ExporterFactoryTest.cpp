// The registry: the fixed order, classes that do not exist or are not available left out,
// and availability decided once per run.

#include <Application/Exporters/Base/ExporterFactory.h>

#include <gtest/gtest.h>

#include <QHash>

namespace {

class ExporterFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const QString& name : ExporterFactory::exporterClassNames()) {
            saved.insert(name, ExporterFactory::exporterClassNamed(name));
            ExporterFactory::unregisterExporterClass(name);
        }
        ExporterFactory::unloadExporters();
    }
    void TearDown() override
    {
        for (auto it = saved.begin(); it != saved.end(); ++it) {
            ExporterFactory::unregisterExporterClass(it.key());
            if (it.value())
                ExporterFactory::registerExporterClass(*it.value());
        }
        ExporterFactory::unloadExporters();
    }
    static QStringList names(const QList<const ExporterClass*>& classes)
    {
        QStringList list;
        for (const ExporterClass* cls : classes)
            list.append(cls->name);
        return list;
    }
    QHash<QString, const ExporterClass*> saved;
};

}  // namespace

TEST_F(ExporterFactoryTest, TheRegistryKeepsItsOrderAndLeavesOutMissingAndUnavailableClasses)
{
    bool photosAvailable = false;
    // Registered in another order than the registry's; no iPhoto exporter exists.
    const ExporterClass cbz{.name = QStringLiteral("CBZ_Exporter")};
    const ExporterClass epub{.name = QStringLiteral("ePub_Exporter")};
    const ExporterClass photos{.name = QStringLiteral("Photos_Exporter"), .available = [&] { return photosAvailable; }};
    const ExporterClass images{.name = QStringLiteral("ImageFile_Exporter")};
    const ExporterClass pdf{.name = QStringLiteral("PDF_Exporter")};
    for (const ExporterClass* cls : {&cbz, &epub, &photos, &images, &pdf})
        ExporterFactory::registerExporterClass(*cls);

    const QStringList expected{"PDF_Exporter", "ImageFile_Exporter", "ePub_Exporter", "CBZ_Exporter"};
    EXPECT_EQ(names(ExporterFactory::availableExporters()), expected);

    // Decided once for the run: a class that becomes available, or one that comes later,
    // stays out.
    photosAvailable = true;
    const ExporterClass iphoto{.name = QStringLiteral("iPhoto_Exporter")};
    ExporterFactory::registerExporterClass(iphoto);
    ExporterFactory::loadExporters();
    EXPECT_EQ(names(ExporterFactory::availableExporters()), expected);

    ExporterFactory::unloadExporters();
    EXPECT_EQ(names(ExporterFactory::availableExporters()),
              (QStringList{"PDF_Exporter", "ImageFile_Exporter", "Photos_Exporter", "iPhoto_Exporter", "ePub_Exporter",
                           "CBZ_Exporter"}))
        << "a new run sees them";
}
