/*
 * Holds the comic's clock at one UTC moment from set-up to teardown, so dates in saved files don't
 * depend on when a test runs, and puts given comics into untitled documents.
 */
#include "RoundTripSupport.h"

#include <ZVDodudKit/Model/Dodud/DodudClock.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>

#include <QTimeZone>

namespace roundtrip {

using namespace ToonfoldDocuments;

QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0), QTimeZone::utc());
}

void DocumentTest::SetUp()
{
    documenttest::DocumentFilesTest::SetUp();
    ZVDodudModel::DodudClock::setFixedDate(fixedNow());
    defaults->setBool(NewDocumentSaveAsPackageKey, true);
}

void DocumentTest::TearDown()
{
    documenttest::DocumentFilesTest::TearDown();
    // The clock is static, so a date left set would reach later tests; cleared last, it still
    // covers the base teardown.
    ZVDodudModel::DodudClock::setFixedDate(std::nullopt);
}

std::shared_ptr<DodudDocument> DocumentTest::untitled(std::shared_ptr<Dodud> comic)
{
    auto document = std::static_pointer_cast<DodudDocument>(controller->makeUntitledDocumentOfType(TFDocumentUTIType, nullptr));
    if (!document)
        return nullptr;
    opened.push_back(document);
    // Must precede the move below, which leaves `comic` null.
    if (comic)
        comic->imageManager()->setWorkingImageDir(QDir(document->workingStorage()).filePath(QStringLiteral("Images")));
    document->setDodud(std::move(comic));
    return document;
}

}  // namespace roundtrip
