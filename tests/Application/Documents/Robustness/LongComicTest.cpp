// A comic of a few thousand pages whose package holds no thumbnails opens with its
// thumbnails made again, each written to the working storage as it is made and none
// kept in memory: the open's peak resident size stays within a bound above what loading
// the comic alone takes. TF_LONG_COMIC_PAGES sets another page count (to measure a
// 10 000-page comic); the sizes are printed.

#include "RobustnessSupport.h"

#include <tests/support/Sanitizers.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <tests/support/Files.h>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>
#include <malloc.h>

namespace {

using namespace ToonfoldDocuments;

class LongComic : public robustness::DocumentTest {};

TEST_F(LongComic, RepairingEveryThumbnailKeepsNoneInMemory)
{
    if (tftest::runsUnderAddressSanitizer() || tftest::runsUnderThreadSanitizer())
        GTEST_SKIP() << "a sanitizer's runtime changes what the process holds";
    const int pages = qEnvironmentVariableIsSet("TF_LONG_COMIC_PAGES") ? qEnvironmentVariableIntValue("TF_LONG_COMIC_PAGES") : 3000;
    const QString package = in(QStringLiteral("long.toonfold"));
    {
        auto comic = Dodud::newDodudWithPageFormat(*PageFormat::pageFormatWithName(QStringLiteral("A4")));
        while (int(comic->pages().size()) < pages)
            comic->addPage(comic->newPage());
        ASSERT_TRUE(QDir().mkpath(package));
        platform::Error error;
        ASSERT_TRUE(ZVXMLArchiver::archiveRootObject(platform::Value(comic), package + QStringLiteral("/index.xml.gz"),
                                                     ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL, &error))
            << error.localizedFailureReason().toStdString();
        comic->close();
    }
    ASSERT_TRUE(tftest::writeFile(package + QStringLiteral("/Info.plist"),
                                  QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                                    "<key>ModelVersion</key><integer>300</integer></dict></plist>\n")));
    // The comic alone, as the model loads it. Memory is given back before each measure,
    // so that neither reuses what was left free before it.
    ::malloc_trim(0);
    if (!robustness::resetPeakResident())
        GTEST_SKIP() << "the peak resident size cannot be reset here (/proc/self/clear_refs)";
    long model = 0;
    {
        const long before = robustness::residentKiB();
        const auto comic = Dodud::dodudWithContentsOfFile(package);
        ASSERT_TRUE(comic);
        model = robustness::peakResidentKiB() - before;
        comic->close();
    }
    // The document: the comic, its pages' thumbnails looked for, and all of them made.
    ::malloc_trim(0);
    ASSERT_TRUE(robustness::resetPeakResident());
    const long before = robustness::residentKiB();
    platform::Error error;
    const auto document = open(package, &error);
    ASSERT_TRUE(document && document->dodud()) << error.localizedFailureReason().toStdString();
    const long peak = robustness::peakResidentKiB();
    std::printf("%d pages: loading the comic took %ld MiB at its peak; opening the document %ld MiB (peak %ld MiB, from %ld MiB)\n",
                pages, model / 1024, (peak - before) / 1024, peak / 1024, before / 1024);
    EXPECT_LT(peak - before, model + 250 * 1024) << "KiB above the resident size before the open";

    // Every page shows a thumbnail read from its file in the working storage.
    const auto& all = document->dodud()->pages();
    for (const std::size_t index : {std::size_t(0), all.size() - 1}) {
        const std::shared_ptr<ZVImage> thumbnail = all[index]->thumbnail();
        ASSERT_TRUE(thumbnail);
        EXPECT_TRUE(thumbnail->URL().isLocalFile());
        EXPECT_TRUE(QFileInfo(thumbnail->URL().toLocalFile()).size() > 0);
        EXPECT_TRUE(thumbnail->isValid());
    }
}

}  // namespace
