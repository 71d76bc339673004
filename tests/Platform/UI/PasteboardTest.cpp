// Pasteboards: the general one is the clipboard, with the platform's types as the usual
// MIME types and private types under their own names; named pasteboards stay in the
// process; file names travel as URIs.

#include <Platform/UI/Pasteboard/Pasteboard.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Checks pasteboards from both sides: what is set by platform type is read as Qt MIME data, and
// MIME data built with Qt is read back by platform type. The general pasteboard and the named ones
// outlive a single test, so tests clear them before writing. Pasteboards with unique names start
// empty and need no clearing.
TEST(Pasteboard, GeneralPasteboardIsTheClipboardWithMimeTypes)
{
    auto general = Pasteboard::generalPasteboard();
    EXPECT_EQ(general, Pasteboard::pasteboardWithName(GeneralPboard));
    // Only growth is compared later, so the test doesn't fix how many counts each write adds.
    const int before = general->changeCount();
    general->clearContents();
    general->setDataForType(QByteArray("%PDF-1.4 fake"), PasteboardTypePDF);
    general->setDataForType(QByteArray("<elements/>"), QStringLiteral("HVElementPboardType"));
    general->setStringForType(QStringLiteral("Pow!"), PasteboardTypeString);
    EXPECT_GT(general->changeCount(), before);

    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->data(QStringLiteral("application/pdf")), QByteArray("%PDF-1.4 fake"));
    EXPECT_EQ(clip->data(QStringLiteral("HVElementPboardType")), QByteArray("<elements/>"));
    EXPECT_EQ(clip->text(), QStringLiteral("Pow!"));

    // What another program puts on the clipboard reads back by the platform's types.
    auto* offered = new QMimeData;
    offered->setData(QStringLiteral("image/png"), QByteArray("png bytes"));
    offered->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/page 1.png"))});
    // The clipboard takes ownership of the MIME object, so it isn't deleted here. The new contents
    // replace everything set above, the PDF included.
    QGuiApplication::clipboard()->setMimeData(offered);
    EXPECT_TRUE(general->types().contains(PasteboardTypePNG));
    EXPECT_EQ(general->dataForType(PasteboardTypePNG), QByteArray("png bytes"));
    // The array is in order of preference. No PDF is on offer now, so the answer moves on to the
    // file names, which come from the URL.
    EXPECT_EQ(general->availableTypeFromArray({PasteboardTypePDF, FilenamesPboardType}), FilenamesPboardType);
    const Value files = general->propertyListForType(FilenamesPboardType);
    ASSERT_TRUE(files.isList());
    ASSERT_EQ(files.toList().size(), 1);
    // The space in the name shows that the path comes back decoded rather than as "page%201.png".
    EXPECT_EQ(files.toList().front().toString(), QStringLiteral("/tmp/page 1.png"));
    // The PDF written earlier must not be served again once other contents have replaced it.
    EXPECT_TRUE(general->dataForType(PasteboardTypePDF).isNull());
}

TEST(Pasteboard, NamedPasteboardsLiveInTheProcess)
{
    auto styles = Pasteboard::pasteboardWithName(QStringLiteral("HVStylePasteboard"));
    EXPECT_EQ(styles, Pasteboard::pasteboardWithName(QStringLiteral("HVStylePasteboard")));
    styles->clearContents();
    EXPECT_TRUE(styles->setDataForType(QByteArray("style"), QStringLiteral("HVStyleDataPboardType")));
    // Looked up again by name instead of through the variable, which shows that the data stays
    // with the named pasteboard.
    EXPECT_EQ(Pasteboard::pasteboardWithName(QStringLiteral("HVStylePasteboard"))->dataForType(
                  QStringLiteral("HVStyleDataPboardType")),
              QByteArray("style"));
    // The clipboard does not see it.
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    // The clipboard may be empty or hold what another test left, so only the absence of this
    // private type is checked.
    EXPECT_TRUE(!clip || !clip->hasFormat(QStringLiteral("HVStyleDataPboardType")));

    auto unique = Pasteboard::pasteboardWithUniqueName();
    EXPECT_NE(unique->name(), Pasteboard::pasteboardWithUniqueName()->name());
    EXPECT_TRUE(unique->types().isEmpty());
}

TEST(Pasteboard, FileNamesTravelAsUrisAndBack)
{
    auto drag = Pasteboard::pasteboardWithUniqueName();
    ValueList paths{Value(QStringLiteral("/tmp/a.png")), Value(QStringLiteral("/tmp/b c.pdf"))};
    ASSERT_TRUE(drag->setPropertyListForType(Value(paths), FilenamesPboardType));
    drag->setDataForType(QByteArray("stamp"), QStringLiteral("com.zorvane.toonfold3.StampPboardType"));
    // The caller owns the returned MIME object, hence the unique_ptr.
    std::unique_ptr<QMimeData> mime(drag->mimeData());
    ASSERT_EQ(mime->urls().size(), 2);
    EXPECT_EQ(mime->urls().at(1).toLocalFile(), QStringLiteral("/tmp/b c.pdf"));
    EXPECT_EQ(mime->data(QStringLiteral("com.zorvane.toonfold3.StampPboardType")), QByteArray("stamp"));

    auto dropped = Pasteboard::pasteboardWithMimeData(*mime);
    EXPECT_EQ(dropped->propertyListForType(FilenamesPboardType), Value(paths));
    // The list is compared exactly: the URIs must show up once, as the file names type, with no
    // extra entry for their MIME type, and the order must follow the order of setting.
    EXPECT_EQ(dropped->types(), (QStringList{FilenamesPboardType, QStringLiteral("com.zorvane.toonfold3.StampPboardType")}));
}

}  // namespace
