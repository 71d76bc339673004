#include "RoundTripSupport.h"

#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Settings/AdministratorSettings.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Storage/ApplicationStorage.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Dodud/DodudClock.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>

#include <QDir>
#include <QTimeZone>
#include <QUrl>

namespace roundtrip {

using namespace ToonfoldDocuments;

QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0), QTimeZone::utc());
}

void DocumentTest::SetUp()
{
    modeltest::ModelTest::SetUp();
    ZVDodudModel::DodudClock::setFixedDate(fixedNow());
    ApplicationStorage::setShared(std::make_shared<ApplicationStorage>(m_dir.filePath(QStringLiteral("cache")),
                                                                       QStringLiteral("com.zorvane.toonfold")));
    m_defaults = std::make_shared<platform::UserDefaults>(m_dir.filePath(QStringLiteral("defaults.plist")));
    DocumentSettings::setUserDefaults(m_defaults);
    DocumentSettings::setAdministratorSettings(
        std::make_shared<AdministratorSettings>(QStringList{m_dir.filePath(QStringLiteral("Admin Settings.plist"))}));
    m_defaults->setBool(NewDocumentSaveAsPackageKey, true);
    m_controller = std::make_shared<platform::DocumentController>();
    DodudDocument::configureDocumentController(*m_controller);
}

void DocumentTest::TearDown()
{
    for (const auto& document : m_opened)
        document->close();
    m_opened.clear();
    DocumentSettings::setUserDefaults(nullptr);
    DocumentSettings::setAdministratorSettings(nullptr);
    ApplicationStorage::setShared(nullptr);
    ZVDodudModel::DodudClock::setFixedDate(std::nullopt);
}

std::shared_ptr<DodudDocument> DocumentTest::open(const QString& path, platform::Error* error)
{
    const QUrl url = QUrl::fromLocalFile(path);
    const QString type = m_controller->typeForContentsOfURL(url, error);
    if (type.isEmpty())
        return nullptr;
    auto document = std::static_pointer_cast<DodudDocument>(m_controller->makeDocumentWithContentsOfURL(url, type, error));
    if (document)
        m_opened.push_back(document);
    return document;
}

std::shared_ptr<DodudDocument> DocumentTest::untitled(std::shared_ptr<Dodud> comic)
{
    auto document = std::static_pointer_cast<DodudDocument>(m_controller->makeUntitledDocumentOfType(TFDocumentUTIType, nullptr));
    if (!document)
        return nullptr;
    m_opened.push_back(document);
    if (comic) {
        const QString images = QDir(document->workingStorage()).filePath(QStringLiteral("Images"));
        comic->imageManager()->setWorkingImageDir(images);
    }
    document->setDodud(std::move(comic));
    return document;
}

bool DocumentTest::saveAs(DodudDocument& document, const QString& path, const QString& type, platform::Error* error)
{
    return document.saveToURL(QUrl::fromLocalFile(path), type, platform::Document::SaveOperation::SaveAs, error);
}

}  // namespace roundtrip
