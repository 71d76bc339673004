/*
 * Writes scripts with their keyword tables, tab stops and titles as XML and reads them back, in
 * memory or as the script.xml of a package folder. editedScript supplies values unlike the
 * defaults and expectEdited looks for the same values afterwards, so a field lost on the way shows
 * up as a default. The other tests damage the XML at different depths and check how much falls
 * back to defaults and which warnings result.
 */
#include <tests/support/ModelTestSupport.h>
#include "ScriptTestSupport.h"

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Script/BalloonMetaDataTag.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptBalloonTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>

#include <Platform/Text/TextTab.h>

#include <tests/support/Files.h>
#include <tests/support/ToolRun.h>

#include <QDir>
#include <QTemporaryDir>

using platform::Value;
using platform::ValueList;
using scripttest::balloonTags;
using scripttest::keywords;
using Tags = std::vector<std::pair<QString, int>>;

namespace {

class ScriptCodingTest : public modeltest::ModelTest {
protected:
    // A script whose every stored field differs from a new one's.
    static std::shared_ptr<Script> editedScript()
    {
        auto metaData = std::make_shared<ScriptMetaData>();
        auto caption = std::make_shared<ScriptElementTypeMetaData>(ScriptElementTypeCaption);
        // The order differs from the default CAP, CAPTION and is compared as a list, so a
        // reordered table fails too.
        caption->setTags({Value(QStringLiteral("NARRATOR BOX")), Value(QStringLiteral("CAP"))});
        metaData->setMetaDataForElementType(caption, ScriptElementTypeCaption);
        auto balloon = std::make_shared<ScriptBalloonTypeMetaData>(ScriptElementTypeBalloon);
        balloon->setTags({Value(std::make_shared<BalloonMetaDataTag>(QStringLiteral("SHOUT"), 2)),
                          Value(std::make_shared<BalloonMetaDataTag>(QStringLiteral("MORE"), 13))});
        metaData->setMetaDataForElementType(balloon, ScriptElementTypeBalloon);
        metaData->setMatchCase(true);
        // The fraction in 216.5 would be lost if positions were stored as whole numbers, and it
        // has an exact binary form, so it can be compared with ==.
        metaData->setTabStops({platform::TextTab(platform::NSLeftTabStopType, 90).toValue(),
                               platform::TextTab(platform::NSLeftTabStopType, 216.5).toValue()});
        metaData->setTitle(QStringLiteral("The Night Shift <1> & \"more\""));
        metaData->setIssue(QStringLiteral("#3"));
        metaData->setAuthor(QStringLiteral("Rosa Vale"));
        metaData->setSeries(QStringLiteral("Nights"));
        metaData->setCopyright(QStringLiteral("© 2024"));
        auto script = std::make_shared<Script>();
        script->setMetaData(metaData);
        return script;
    }

    static void expectEdited(const std::shared_ptr<Script>& script)
    {
        // A failed ASSERT here leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(script && script->metaData());
        const auto& m = *script->metaData();
        EXPECT_EQ(keywords(m.metaDataForElementType(ScriptElementTypeCaption)), QStringList({"NARRATOR BOX", "CAP"}));
        EXPECT_EQ(balloonTags(m.metaDataForElementType(ScriptElementTypeBalloon)), Tags({{"SHOUT", 2}, {"MORE", 13}}));
        // The tags alone don't show the class: the table must come back as the balloon kind, not
        // as its plain base.
        EXPECT_TRUE(std::dynamic_pointer_cast<ScriptBalloonTypeMetaData>(m.metaDataForElementType(ScriptElementTypeBalloon)));
        // editedScript leaves the page table alone, so it must come back with its default keyword.
        EXPECT_EQ(keywords(m.metaDataForElementType(ScriptElementTypePage)), QStringList({"PAGE"}));
        EXPECT_TRUE(m.matchCase());
        ASSERT_EQ(m.tabStops().size(), 2);
        EXPECT_EQ(platform::TextTab::fromValue(m.tabStops()[1])->location(), 216.5);
        EXPECT_EQ(m.title(), QStringLiteral("The Night Shift <1> & \"more\""));
        EXPECT_EQ(m.issue(), QStringLiteral("#3"));
        EXPECT_EQ(m.author(), QStringLiteral("Rosa Vale"));
        EXPECT_EQ(m.series(), QStringLiteral("Nights"));
        EXPECT_EQ(m.copyright(), QStringLiteral("© 2024"));
    }

    // A package folder holding the bytes as its "script.xml".
    QString packageWith(const QByteArray& bytes)
    {
        // The name is fixed, so calls within one test share a file, and each case has to be read
        // before the next is written.
        const QString path = m_folder.filePath(QStringLiteral("comic.tfd"));
        tftest::writeFile(Script::scriptXMLForPath(path), bytes);
        return path;
    }

    // A test gets a fresh fixture and so a folder of its own, which is deleted along with it.
    QTemporaryDir m_folder;
};

}  // namespace

TEST_F(ScriptCodingTest, RoundTripIsExact)
{
    const QByteArray bytes = write(Value(editedScript()));
    const Value back = read(bytes);
    expectEdited(back.objectAs<Script>());
    // Writing the result again must give the same bytes, which also covers stored details that
    // expectEdited doesn't look at.
    EXPECT_EQ(write(back), bytes);
    // Element names are checked literally, because a round trip would still pass if writer and
    // reader changed a name together.
    EXPECT_TRUE(bytes.contains("<tf:metadataDict>")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<tf:BalloonMetaDataTag")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("zv:tab-stop")) << bytes.constData();
    // Unset strings are not written.
    EXPECT_FALSE(write(Value(std::make_shared<Script>())).contains("<tf:title>"));
}

TEST_F(ScriptCodingTest, FileRoundTripThroughThePackage)
{
    const QString package = m_folder.filePath(QStringLiteral("saved.tfd"));
    // The folder has to exist first, as script.xml is written inside it.
    ASSERT_TRUE(QDir().mkpath(package));
    EXPECT_EQ(Script::scriptXMLForPath(package), package + QStringLiteral("/script.xml"));
    platform::Error error;
    ASSERT_TRUE(ZVXMLArchiver::archiveRootObject(Value(editedScript()), Script::scriptXMLForPath(package),
                                                 ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL, &error));
    // xmllint judges whether the file is well formed independently of the project's own reader, so
    // the tool must be installed where the tests run.
    const tftest::ToolResult lint = tftest::runTool("xmllint", {"--noout", Script::scriptXMLForPath(package)});
    EXPECT_EQ(lint.exitCode, 0) << lint.error.toStdString();
    QList<ZVXMLUnarchiver::Warning> warnings;
    // Takes the path of the package, not of the script.xml inside it.
    expectEdited(Script::scriptWithContentsOfFile(package, &warnings));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(ScriptCodingTest, StoredKeywordsWinOverTheBuildsDefaults)
{
    // Has to be written before the translated resources are set up, so that the bytes hold the
    // English tables.
    const QByteArray english = write(Value(std::make_shared<Script>()));
    scripttest::TranslatedResources resources({{"EXCLAIM", "CRI"}, {"CAPTION", "LEGENDE"}});
    const auto script = read(english).objectAs<Script>();
    ASSERT_TRUE(script);
    EXPECT_EQ(keywords(script->metaData()->metaDataForElementType(ScriptElementTypeCaption)), QStringList({"CAP", "CAPTION"}));
    // Six tags were stored and six come back, although a new script under the same resources gets
    // twelve.
    EXPECT_EQ(balloonTags(script->metaData()->metaDataForElementType(ScriptElementTypeBalloon)).size(), 6u);
    // A new script of this build has the translated tables.
    EXPECT_EQ(balloonTags(std::make_shared<Script>()->metaData()->metaDataForElementType(ScriptElementTypeBalloon)).size(), 12u);
}

TEST_F(ScriptCodingTest, DamagedFileGivesTheDefaultTablesWithAWarning)
{
    const QByteArray good = write(Value(editedScript()));
    // "another root" is well-formed XML whose root object is a keyword table where a script is
    // expected; the other three can't be read as complete XML.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"not XML", QByteArray("PAGE 1\nJOHN: hi\n")},
        {"empty", QByteArray()},
        {"another root", write(Value(std::make_shared<ScriptElementTypeMetaData>(ScriptElementTypePage)))},
    };
    for (const auto& c : cases) {
        // Opened anew for each case, like the warnings list, so one case's message can't satisfy
        // the check of the next.
        scripttest::LogCapture log(ZVLogLevelWarn);
        QList<ZVXMLUnarchiver::Warning> warnings;
        const auto script = Script::scriptWithContentsOfFile(packageWith(c.bytes), &warnings);
        ASSERT_TRUE(script) << c.what;
        // The edited script had two balloon tags, so six shows that the defaults are in use and
        // nothing was salvaged from the readable half of the truncated file.
        EXPECT_EQ(balloonTags(script->metaData()->metaDataForElementType(ScriptElementTypeBalloon)).size(), 6u) << c.what;
        EXPECT_EQ(keywords(script->metaData()->metaDataForElementType(ScriptElementTypeCaption)), QStringList({"CAP", "CAPTION"}));
        EXPECT_TRUE(warningTypes(warnings).contains(QStringLiteral("Damaged script"))) << c.what;
        EXPECT_GE(log.count(QStringLiteral("using the default keyword tables")), 1) << c.what;
    }
}

TEST_F(ScriptCodingTest, DamagedTablesAreReplacedByTheirDefaults)
{
    QByteArray bytes = write(Value(editedScript()));
    // The caption table's type name and one balloon tag's keyword become numbers.
    bytes.replace("<tf:elementType><zv:string zva:string=\"caption\"/>", "<tf:elementType><zv:number zva:number=\"1\" zva:type=\"i\"/>");
    bytes.replace("<tf:tag><zv:string zva:string=\"SHOUT\"/>", "<tf:tag><zv:number zva:number=\"1\" zva:type=\"i\"/>");
    // replace() does nothing when its pattern isn't found, so this proves that the caption edit
    // took place. The missing SHOUT tag below shows the same for the other one.
    ASSERT_TRUE(bytes.contains("zva:number=\"1\" zva:type=\"i\"/></tf:elementType>")) << bytes.constData();
    QList<ZVXMLUnarchiver::Warning> warnings;
    const auto script = read(bytes, &warnings).objectAs<Script>();
    ASSERT_TRUE(script);
    const auto& m = *script->metaData();
    // The damage stays local. A table without a usable type name falls back to its defaults as a
    // whole, a bad tag costs only itself, so MORE survives, and the title is untouched.
    EXPECT_EQ(keywords(m.metaDataForElementType(ScriptElementTypeCaption)), QStringList({"CAP", "CAPTION"}));
    EXPECT_EQ(balloonTags(m.metaDataForElementType(ScriptElementTypeBalloon)), Tags({{"MORE", 13}}));
    EXPECT_EQ(m.title(), QStringLiteral("The Night Shift <1> & \"more\""));
    EXPECT_TRUE(warningTypes(warnings).contains(QStringLiteral("Damaged script")));
    EXPECT_TRUE(warningTypes(warnings).contains(QStringLiteral("Invalid object")));
}

TEST_F(ScriptCodingTest, DamagedSettingsGiveDefaultsInsideTheScript)
{
    // Written by hand, with a plain string where the settings object belongs. The script itself is
    // kept and gets new settings with all five element types.
    const QByteArray bytes = document(
        "<tf:Script xmlns:tf=\"http://www.zorvane.com/xml/tf\" xmlns:zv=\"http://www.zorvane.com/xml/zv\" "
        "xmlns:zva=\"http://www.zorvane.com/xml/zva\" zva:oid=\"1\"><tf:metaData><zv:string zva:string=\"x\"/></tf:metaData></tf:Script>");
    QList<ZVXMLUnarchiver::Warning> warnings;
    const auto script = read(bytes, &warnings).objectAs<Script>();
    ASSERT_TRUE(script && script->metaData());
    EXPECT_EQ(script->metaData()->elementTypes().size(), 5);
    EXPECT_TRUE(warningTypes(warnings).contains(QStringLiteral("Invalid object")));
}

TEST_F(ScriptCodingTest, MissingFileOrPathGivesNothing)
{
    // A missing file gives null, unlike a damaged one, which gives a script with default tables.
    // Callers can tell the two apart by that.
    EXPECT_EQ(Script::scriptWithContentsOfFile(m_folder.filePath(QStringLiteral("none.tfd"))), nullptr);
    // Opened after the missing-file call, so the count covers the null path alone.
    scripttest::LogCapture log(ZVLogLevelError);
    EXPECT_EQ(Script::scriptWithContentsOfFile(QString()), nullptr);
    EXPECT_EQ(log.count(QStringLiteral("script with nil path")), 1);
}
