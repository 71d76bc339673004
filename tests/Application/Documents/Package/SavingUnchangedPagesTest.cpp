// A save of a comic in which nothing changed takes the pages' text of the save before;
// any change the undo can see makes the next save encode them again. The test main
// sets TOONFOLD_CHECK_TAKEN_PAGES, so every save that takes them also encodes them
// afresh and fails on a difference.

#include "../DocumentFilesFixture.h"

#include <Application/Documents/Files/PackageWriter.h>

#include <tests/support/Files.h>

#include <ZVDodudKit/Logic/HVSmartUndoMonitor.h>
#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/Text/TextElement.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

#include <QRegularExpression>

#include <functional>

namespace {

using namespace ToonfoldDocuments;
using platform::Point;
using platform::Value;

class SavingUnchangedPagesTest : public documenttest::DocumentFilesTest {
protected:
    // A three-page comic whose undo is tracked (as its window has it), saved twice: the
    // first save's thumbnails are the pages' first drawing, which sets the pictures'
    // shown sizes, so the second encodes the pages again.
    std::shared_ptr<DodudDocument> savedDocument()
    {
        auto document = documentWith(3, TFDocumentUTIType);
        document->smartUndoMonitor()->beginMonitoring();
        document->coalescingUndoManager()->setGroupsByEvent(false);
        EXPECT_TRUE(saveAs(*document, package, TFDocumentUTIType));
        EXPECT_FALSE(document->packageMemo()->tookPages);
        EXPECT_FALSE(save(*document));
        return document;
    }
    // Saves and answers whether the pages were taken from the save before.
    bool save(DodudDocument& document)
    {
        platform::Error error;
        EXPECT_TRUE(document.save(&error)) << error.localizedFailureReason().toStdString();
        return document.packageMemo()->tookPages;
    }
    QString indexWithoutRevisions() const
    {
        QString xml = QString::fromUtf8(tftest::gunzipped(package + QStringLiteral("/index.xml.gz")));
        return xml.remove(QRegularExpression(QStringLiteral("<tf:revisionHistory>.*</tf:revisionHistory>")));
    }
    template <class F>
    static void inGroup(DodudDocument& document, F&& edit)
    {
        document.coalescingUndoManager()->beginUndoGrouping();
        edit();
        document.coalescingUndoManager()->endUndoGrouping();
    }
    static std::shared_ptr<Element> firstElement(DodudDocument& document, int page = 0)
    {
        return document.dodud()->pages()[page]->elements().front();
    }
    static std::shared_ptr<TextElement> firstText(DodudDocument& document)
    {
        for (const auto& page : document.dodud()->pages())
            for (const auto& element : page->textElements())
                if (auto text = std::dynamic_pointer_cast<TextElement>(element))
                    return text;
        return nullptr;
    }

    const QString package = in(QStringLiteral("comic.toonfold"));
};

TEST_F(SavingUnchangedPagesTest, AnUnchangedSaveTakesThePagesAndWritesTheSameIndex)
{
    auto document = savedDocument();
    const QString first = indexWithoutRevisions();
    EXPECT_TRUE(save(*document));
    EXPECT_TRUE(save(*document));
    EXPECT_EQ(indexWithoutRevisions(), first);
    // What was written reads back as the comic.
    platform::Error error;
    auto reopened = open(package, &error);
    ASSERT_TRUE(reopened) << error.localizedFailureReason().toStdString();
    ASSERT_EQ(reopened->dodud()->pages().size(), 3u);
    EXPECT_EQ(firstElement(*reopened)->frame(), firstElement(*document)->frame());
}

TEST_F(SavingUnchangedPagesTest, EveryChangeTheUndoSeesMakesTheNextSaveEncodeThePages)
{
    struct Case {
        const char* what;
        std::function<void(DodudDocument&)> change;
    };
    const Case cases[] = {
        {"an element moved", [](DodudDocument& d) { inGroup(d, [&] { firstElement(d)->moveToPoint(Point(12, 34)); }); }},
        {"an element's style value",
         [](DodudDocument& d) { inGroup(d, [&] { firstElement(d, 1)->setValueForKey(Value(0.25f), StyleFillOpacity); }); }},
        {"a text changed",
         [](DodudDocument& d) {
             inGroup(d, [&] { firstText(d)->setString(platform::AttributedString(QStringLiteral("Changed!"))); });
         }},
        {"a style of the stylesheet changed",
         [](DodudDocument& d) {
             const auto style = d.dodud()->stylesheet()->styles().first().front();
             inGroup(d, [&] { style->setFloatValue(0.5f, StyleFillOpacity); });
         }},
        {"a page added", [](DodudDocument& d) { inGroup(d, [&] { d.dodud()->addPage(d.dodud()->newPage()); }); }},
        {"an element removed",
         [](DodudDocument& d) {
             const auto page = d.dodud()->pages()[2];
             inGroup(d, [&] { d.dodud()->removeElement(page->elements().back(), page); });
         }},
        {"an element brought to the front",
         [](DodudDocument& d) {
             const auto page = d.dodud()->pages()[0];
             inGroup(d, [&] { page->moveElement(page->elements().front(), page->elements().size() - 1); });
         }},
        {"a change undone",
         [](DodudDocument& d) {
             inGroup(d, [&] { firstElement(d)->moveToPoint(Point(5, 6)); });
             d.save(nullptr);
             d.coalescingUndoManager()->undo();
         }},
        {"a change redone",
         [](DodudDocument& d) {
             inGroup(d, [&] { firstElement(d)->moveToPoint(Point(7, 8)); });
             d.coalescingUndoManager()->undo();
             d.save(nullptr);
             d.coalescingUndoManager()->redo();
         }},
        {"a second change inside a group still open at the save",
         [](DodudDocument& d) {
             auto& undo = *d.coalescingUndoManager();
             undo.beginUndoGrouping();
             firstElement(d)->moveToPoint(Point(1, 2));
             d.save(nullptr);
             firstElement(d)->moveToPoint(Point(3, 4));   // the same key: coalesced, nothing registered
             undo.endUndoGrouping();
         }},
        {"a group abandoned after a save",
         [](DodudDocument& d) {
             auto& undo = *d.coalescingUndoManager();
             undo.beginUndoGrouping();
             firstElement(d)->moveToPoint(Point(9, 9));
             d.save(nullptr);
             undo.abandonUndoGrouping();
         }},
        {"undo tracking stopped and started again",
         [](DodudDocument& d) {
             d.smartUndoMonitor()->endMonitoring();
             firstElement(d)->moveToPoint(Point(20, 20));
             d.smartUndoMonitor()->beginMonitoring();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto document = savedDocument();
        ASSERT_TRUE(save(*document));
        c.change(*document);
        EXPECT_FALSE(save(*document));
        // The changed page's new thumbnail may set a shown size again: then the save
        // after that takes them.
        EXPECT_TRUE(save(*document) || save(*document)) << "the new pages are taken again";
        document->close();
        opened.clear();
        QDir(package).removeRecursively();
    }
}

TEST_F(SavingUnchangedPagesTest, NothingIsTakenWithoutUndoTrackingOrForAnotherComic)
{
    auto untracked = documentWith(2, TFDocumentUTIType);
    ASSERT_TRUE(saveAs(*untracked, package, TFDocumentUTIType));
    EXPECT_FALSE(save(*untracked));
    EXPECT_FALSE(save(*untracked)) << "changes would go unseen";

    auto document = savedDocument();
    ASSERT_TRUE(save(*document));
    tfbench::StandardComicOptions options;
    options.pageCount = 3;
    document->setDodud(tfbench::makeStandardComic(options));
    document->smartUndoMonitor()->beginMonitoring();
    EXPECT_FALSE(save(*document));
    EXPECT_FALSE(save(*document)) << "its first thumbnails set its pictures' shown sizes";
    EXPECT_TRUE(save(*document));
}

// The check itself: a writer told the comic is unchanged when it is not fails the save
// rather than writing the old pages.
TEST_F(SavingUnchangedPagesTest, PagesTakenForAChangedComicFailTheSave)
{
    tfbench::StandardComicOptions options;
    options.pageCount = 2;
    PackageWriter::Source source;
    source.dodud = tfbench::makeStandardComic(options);
    source.memo = std::make_shared<PackageWriter::Memo>();
    source.modelEdition = PackageWriter::Edition{};
    source.thumbnailer = std::make_shared<HVPageImager>(source.dodud->pageRect(), source.dodud);
    source.workingStorage = in(QStringLiteral("working"));
    QDir().mkpath(source.workingStorage);
    // Saved as its document would: the edition follows what drawing wrote back.
    const auto saveAs = [&](const char* name) {
        source.modelEdition->drawnWrites = Element::drawnFieldWrites();
        return PackageWriter::savePackageToPath(source, in(QString::fromLatin1(name)), nullptr);
    };
    ASSERT_TRUE(saveAs("one"));
    ASSERT_TRUE(saveAs("two"));
    ASSERT_TRUE(saveAs("three"));
    EXPECT_TRUE(source.memo->tookPages);
    source.dodud->pages()[1]->elements().front()->moveToPoint(Point(40, 40));
    EXPECT_FALSE(saveAs("four"));
}

}  // namespace
