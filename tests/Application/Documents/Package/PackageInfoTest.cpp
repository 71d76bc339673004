/*
 * Checks the list of facts a package carries about its comic, from building it out of the model,
 * through writing it to Info.plist, to judging it again when a package is opened. The list is an
 * ordered sequence of key and value pairs, so the tests compare the order of the keys as well as
 * their values. Building and writing are separate steps, which lets most cases be checked in
 * memory without a file. The "Contents" folder is written by a call of its own, and an error's
 * code tells which of the two writes failed.
 */
#include <Application/Documents/Files/PackageInfo.h>

#include <tests/support/Files.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/ToolRun.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>

#include <Platform/Core/PropertyListSerialization.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

using namespace ToonfoldDocuments;
using platform::Value;
using platform::ValueList;
using platform::ValueMap;

class PackageInfoTest : public modeltest::ModelTest {
protected:
    // The panel belongs to no comic until addElementToElement places it in a page or group.
    static std::shared_ptr<Panel> panelAt(platform::Point center, platform::Size size, float angle)
    {
        auto panel = std::make_shared<Panel>(size, nullptr);
        panel->setCenter(center);
        panel->setAngle(angle);
        return panel;
    }
    // Keeps the order of the entries, so comparing the result also checks the order in which they
    // will be written.
    static QStringList keysOf(const platform::PropertyListSerialization::OrderedDictionary& info)
    {
        QStringList keys;
        for (const auto& entry : info)
            keys << entry.first;
        return keys;
    }
    // Searches from the front and returns a default value when the key is absent, so a missing
    // entry does not stop the test by itself.
    static Value valueOf(const platform::PropertyListSerialization::OrderedDictionary& info, const QString& key)
    {
        for (const auto& entry : info)
            if (entry.first == key)
                return entry.second;
        return Value();
    }

    QTemporaryDir dir;
};

// The first page's own panels are listed in element order with their geometry as the
// platform's text; a panel inside a group is the group's and is not listed. The file
// keeps the keys in writing order and the peer reads it.
TEST_F(PackageInfoTest, ListsTheFirstPagesPanelsInWritingOrder)
{
    auto comic = Dodud::newDodud();
    comic->addPage(comic->newPage());
    const auto page = comic->pages().front();
    comic->addElementToElement(panelAt({100, 200}, {150.5, 80}, 0), page);
    comic->addElementToElement(panelAt({300, 420.25}, {90, 60}, 12.5f), page);
    auto group = std::make_shared<GroupElement>();
    comic->addElementToElement(group, page);
    // The group is already on the page, so this panel is on the first page too, but one level
    // down.
    comic->addElementToElement(panelAt({50, 50}, {10, 10}, 0), group);
    comic->addPage(comic->newPage());
    // A panel on the second page shows that only the first page is described.
    comic->addElementToElement(panelAt({1, 1}, {2, 2}, 0), comic->pages().back());

    // The dirty page numbers are handed in as 1, 0 and must come out in that order, not sorted.
    const auto info = PackageInfo::infoForDodud(*comic, {1, 0}, false);
    EXPECT_EQ(keysOf(info), (QStringList{u"ModelVersion"_qs, u"dirtyPages"_qs, u"hasPanels"_qs, u"panels"_qs,
                                         u"imageFilterID"_qs, u"imageFilterParameter"_qs}));
    const auto imageStyle = comic->stylesheet()->styleWithName(u"default"_qs, u"Image"_qs);
    // Compared with what the default image style holds, so the test does not depend on which
    // filter that is.
    EXPECT_EQ(valueOf(info, u"imageFilterID"_qs), imageStyle->valueForUndefinedKey(u"image_filterID"));
    EXPECT_EQ(valueOf(info, u"ModelVersion"_qs), Value(300LL));
    EXPECT_EQ(valueOf(info, u"dirtyPages"_qs), Value(ValueList{Value(1LL), Value(0LL)}));
    EXPECT_EQ(valueOf(info, u"hasPanels"_qs), Value(true));
    const ValueList panels = valueOf(info, u"panels"_qs).toList();
    // Four panels were made, but one is inside the group and one is on the second page, which
    // leaves two.
    ASSERT_EQ(panels.size(), 2);
    // Whole numbers are written without decimals, while fractions such as 150.5 and 420.25 stay as
    // they are.
    EXPECT_EQ(panels[0].toMap().value(u"center"_qs), Value(u"{100, 200}"_qs));
    EXPECT_EQ(panels[0].toMap().value(u"size"_qs), Value(u"{150.5, 80}"_qs));
    EXPECT_EQ(panels[1].toMap().value(u"center"_qs), Value(u"{300, 420.25}"_qs));
    // Centre and size are text, but the angle is stored as a number.
    EXPECT_FLOAT_EQ(panels[1].toMap().value(u"angle"_qs).toFloat(), 12.5f);

    const QString path = dir.filePath(u"Info.plist"_qs);
    ASSERT_TRUE(PackageInfo::writeInfoPList(info, path));
    const QByteArray xml = tftest::readFile(path);
    // The order is checked in the raw bytes, because reading the file back into a map would lose
    // it. A missing key gives -1 and breaks the chain of comparisons, so it fails as well.
    const qsizetype version = xml.indexOf("<key>ModelVersion</key>"), dirty = xml.indexOf("<key>dirtyPages</key>"),
                    has = xml.indexOf("<key>hasPanels</key>"), list = xml.indexOf("<key>panels</key>");
    EXPECT_TRUE(version >= 0 && version < dirty && dirty < has && has < list) << xml.constData();
    // The outside tool is optional: where it is not installed the result is empty and this check
    // is passed over.
    const auto converted = tftest::runInstalledTool(u"plistutil"_qs, {u"-i"_qs, path, u"-f"_qs, u"bin"_qs, u"-o"_qs, dir.filePath(u"bin.plist"_qs)});
    if (converted) {
        EXPECT_TRUE(tftest::ranSuccessfully(*converted));
    }
    const Value back = platform::PropertyListSerialization::propertyListWithContentsOfFile(path);
    EXPECT_EQ(back.toMap().value(u"panels"_qs).toList().size(), 2);
}

// The sibling product's keys only when asked for; a comic without pages (which the
// first-page entries cannot describe) says it has no panels and takes its orientation
// from the page format.
TEST_F(PackageInfoTest, SiblingProductKeysAndAComicWithoutPages)
{
    // The landscape value is the expected answer and is looked at only when the extra keys are
    // asked for.
    struct Case {
        const char* name;
        bool emitKeys;
        bool landscapeFormat;
        bool removePages;
        QStringList keys;
        bool landscape;
    };
    // Neither list has dirty pages or panels: an entry with nothing to hold is left out, not
    // written as an empty list.
    const QStringList plain{u"ModelVersion"_qs, u"hasPanels"_qs};
    const QStringList sibling{u"ModelVersion"_qs, u"hasPanels"_qs, u"IAPIdentifier"_qs, u"isLandscape"_qs};
    const Case cases[] = {
        {"off", false, true, false, plain, false},
        {"on, portrait page", true, false, false, sibling, false},
        {"on, landscape page", true, true, false, sibling, true},
        {"on, no pages, landscape format", true, true, true, sibling, true},
        {"on, no pages, portrait format", true, false, true, sibling, false},
    };
    for (const Case& c : cases) {
        // Works on a copy of the default format, since the comic it is taken from is gone after
        // this line.
        PageFormat format(*Dodud::newDodud()->pageFormat());
        format.setPortrait(!c.landscapeFormat);
        auto comic = Dodud::newDodudWithPageFormat(format);
        if (!c.removePages)
            comic->addPage(comic->newPage());
        // Without a default picture filter, so only the keys in question remain.
        comic->stylesheet()->styleWithName(u"default"_qs, u"Image"_qs)->changeValue(Value(), u"image_filterID");
        // Pages are taken from the back until none is left, so the case holds whatever number of
        // pages a new comic starts with.
        if (c.removePages)
            while (!comic->pages().empty())
                comic->removeObjectFromPagesAtIndex(comic->pages().size() - 1);
        const auto info = PackageInfo::infoForDodud(*comic, {}, c.emitKeys);
        EXPECT_EQ(keysOf(info), c.keys) << c.name;
        // Unlike the list of panels, this entry is written even when the answer is no.
        EXPECT_EQ(valueOf(info, u"hasPanels"_qs), Value(false)) << c.name;
        if (c.emitKeys) {
            EXPECT_EQ(valueOf(info, u"isLandscape"_qs), Value(c.landscape)) << c.name;
            EXPECT_EQ(valueOf(info, u"IAPIdentifier"_qs), Value(Panelpop2IAPIdentifier)) << c.name;
        }
    }
}

// "Contents" and "PkgInfo"; a target that refuses writes fails at "Contents" with -1001.
TEST_F(PackageInfoTest, WritesContentsAndFailsAtContentsWhereNothingCanBeWritten)
{
    platform::Error error;
    ASSERT_TRUE(PackageInfo::writeContents(dir.path(), &error)) << error.localizedFailureReason().toStdString();
    EXPECT_EQ(tftest::readFile(dir.filePath(u"Contents/PkgInfo"_qs)), QByteArray("????????"));

    // Folders cannot be created under /proc, not even by root, so the refusal does not depend on
    // who runs the test.
    const QString refused = u"/proc/self/package.toonfold"_qs;
    EXPECT_FALSE(PackageInfo::writeContents(refused, &error));
    EXPECT_EQ(error.domain(), ZVFileIOErrorDomain);
    EXPECT_EQ(error.code(), -1001);
    EXPECT_EQ(error.filePath(), refused + u"/Contents"_qs);

    // A failure on the list itself has the code -1004, which sets it apart from -1001 for the
    // "Contents" folder.
    EXPECT_FALSE(PackageInfo::writeInfoPList({{u"ModelVersion"_qs, Value(300LL)}}, u"/proc/self/Info.plist"_qs, &error));
    EXPECT_EQ(error.code(), -1004);
}

// What opening reads from the list: the version gate, and the dirty pages that name a page.
TEST_F(PackageInfoTest, VersionGateAndDirtyPagesOnReading)
{
    // An absent version counts as old and is accepted, and number text such as "200" is read as a
    // number. A value that gives no number is treated as too new, so the package is refused
    // instead of being read on a guess.
    const std::pair<const char*, std::pair<ValueMap, PackageInfo::Version>> versions[] = {
        {"absent (older package)", {{}, PackageInfo::Version::Supported}},
        {"300", {{{u"ModelVersion"_qs, Value(300LL)}}, PackageInfo::Version::Supported}},
        {"301", {{{u"ModelVersion"_qs, Value(301LL)}}, PackageInfo::Version::Future}},
        {"real 300.0", {{{u"ModelVersion"_qs, Value(300.0)}}, PackageInfo::Version::Supported}},
        {"text \"200\"", {{{u"ModelVersion"_qs, Value(u"200"_qs)}}, PackageInfo::Version::Supported}},
        {"text that is no number", {{{u"ModelVersion"_qs, Value(u"three hundred"_qs)}}, PackageInfo::Version::Future}},
        {"a list", {{{u"ModelVersion"_qs, Value(ValueList{Value(300LL)})}}, PackageInfo::Version::Future}},
    };
    for (const auto& [name, c] : versions)
        EXPECT_EQ(PackageInfo::versionOfInfo(c.first), c.second) << name;

    // With three pages, 2 is kept and 0.0 becomes 0. Out of range are 3 and -1; the text, the true
    // value, 1.5 and the inner list are no whole page numbers; the second 2 is a repeat. What
    // remains is 2, 0, in the order of the list.
    const ValueMap info{{u"dirtyPages"_qs, Value(ValueList{Value(2LL), Value(3LL), Value(-1LL), Value(u"1"_qs), Value(true),
                                                          Value(1.5), Value(0.0), Value(2LL), Value(ValueList{})})}};
    // 3 is the page count: no page has that index.
    EXPECT_EQ(PackageInfo::dirtyPageIndexesOfInfo(info, 3), (QList<qint64>{2, 0}));
    // Text in place of a list gives no pages at all, even though it would read as the valid index
    // 0.
    EXPECT_TRUE(PackageInfo::dirtyPageIndexesOfInfo({{u"dirtyPages"_qs, Value(u"0"_qs)}}, 3).isEmpty());
}

}  // namespace
