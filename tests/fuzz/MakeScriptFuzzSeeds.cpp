// Writes the seed inputs of the script's fuzz targets into <folder>/<target>/:
// script.xml files, script texts with edits, and pasteboard fragments.
//
//   make_script_fuzz_seeds tests/fuzz/corpus

#include "ScriptFuzzSupport.h"

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Script/BalloonMetaDataTag.h>
#include <ZVDodudKit/Model/Script/HVScriptAppKitFragment.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptBalloonTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>

#include <Platform/Text/Font.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextTab.h>

#include <tests/ZVDodudKit/Model/Script/ScriptSamples.h>

#include <QDir>
#include <QFile>

namespace {

// Creates the target's folder when it is not there yet and replaces a file of the same name, so a
// second run refreshes the seeds. A file that can't be opened is passed over without a message,
// and main still returns 0.
void save(const QString& folder, const QString& target, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(QDir(folder).filePath(target));
    QFile file(QDir(folder).filePath(target + u'/' + name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Encodes the root under the model's own document namespace prefix and URL.
QByteArray archive(const platform::Value& root)
{
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    archiver.encodeRootObject(root);
    return archiver.xmlData();
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the first model object or font. It takes argc and argv by address because
    // Qt removes the options it knows from them, so the folder is read from argv[1] only
    // afterwards.
    scriptfuzz::initialize(&argc, &argv);
    // The default is a relative path and so depends on the directory the tool is started from.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tests/fuzz/corpus");

    // A script on which nothing has been set, as the counterpart of the edited one below.
    save(folder, QStringLiteral("script_xml"), QStringLiteral("new.xml"), archive(platform::Value(std::make_shared<Script>())));
    auto edited = std::make_shared<ScriptMetaData>();
    // The element type is given twice: to the metadata object here, and below as the key it is
    // filed under.
    auto balloon = std::make_shared<ScriptBalloonTypeMetaData>(ScriptElementTypeBalloon);
    balloon->setTags({platform::Value(std::make_shared<BalloonMetaDataTag>(QStringLiteral("SHOUT"), 2))});
    edited->setMetaDataForElementType(balloon, ScriptElementTypeBalloon);
    // Angle brackets, an ampersand and quotes make the archiver escape text.
    edited->setTitle(QStringLiteral("Night <Shift> & \"more\""));
    edited->setMatchCase(true);
    edited->setTabStops({platform::TextTab(platform::NSLeftTabStopType, 90.5).toValue()});
    auto script = std::make_shared<Script>();
    script->setMetaData(edited);
    save(folder, QStringLiteral("script_xml"), QStringLiteral("edited.xml"), archive(platform::Value(script)));

    // Entries are joined by blank lines. One entry holds a blank line of its own, so the 16
    // entries give 17 blocks. This file has no zero byte and so no edit bytes after the text.
    const QStringList lines = {"PAGE 1", "PAGE 2: The city at night.", "PANEL 1. A street.", "Page. Wide shot", "JOHN: Hello.",
                               "JOHN WHISPER: psst", "JOHN SMITH (CONT): more", "CAP: Meanwhile\nSFX: BOOM", "JOHN\nHi there.",
                               "PANEL 2: Street.\nJOHN\nHello", "PANEL 2: Street.\n\nPAGE 3", "2.5: text", "Dr. Smith: hi",
                               "JOHN:\nHello", "MARY: (whispers) come", "Bob) hi"};
    save(folder, QStringLiteral("stanza_parser"), QStringLiteral("table.txt"), lines.join(QStringLiteral("\n\n")).toUtf8());
    // The sample texts are asked for with 8, 16, 24 and 32 as the first argument, each with its
    // own seed.
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        QByteArray input = scriptsamples::sampleScript(int(seed) * 8, seed).toUtf8();
        // A zero byte marks the end of the text; the edit bytes follow it.
        input += '\0';
        // Appends eight words of four bytes, high byte first. For seed 1 the first is 0x00100103,
        // bytes 00 10 01 03, and the next 0x00200206. Padding to eight digits keeps each word four
        // bytes long: the bare "100103" would give only three.
        for (int e = 0; e < 8; ++e)
            input += QByteArray::fromHex(QByteArray::number(0x00100103 * (e + int(seed)) & 0x7fffffff, 16).rightJustified(8, '0'));
        save(folder, QStringLiteral("stanza_parser"), QStringLiteral("sample-%1.txt").arg(seed), input);
    }

    platform::AttributedString text(QStringLiteral("Hello there."),
                                    {{platform::NSFontAttributeName, platform::Font::fontWithName(QStringLiteral("DejaVuSans"), 12).toValue()}});
    // Characters 6 to 10 are "there", so the underline starts and ends inside the text and the
    // full stop stays plain.
    text.addAttribute(platform::NSUnderlineStyleAttributeName, platform::Value(qint64(1)), platform::Range(6, 5));
    auto fragment = HVScriptFragment::scriptFragmentWithText<HVScriptAppKitFragment>(text, HVScriptFragmentTypeBalloon, 4);
    // The continuation carries no attributes, unlike the text before it.
    fragment->addContinuation(platform::AttributedString(QStringLiteral("More.")));
    save(folder, QStringLiteral("script_fragment"), QStringLiteral("balloon.xml"), fragment->pasteboardPropertyListForType(HVScriptFragmentUTI));
    return 0;
}
