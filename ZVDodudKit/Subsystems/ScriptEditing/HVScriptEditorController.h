#pragma once

// The script editor's text half: owns the script's text storage and its stanza parser,
// holds the document's ScriptMetaData (the very object the document's Script holds),
// loads the script from RTF or plain text, hands it back as RTF, re-parses the whole
// script when any keyword table changes, and draws a page-sized thumbnail of it. The
// script view, its rulers and the view's delegate answers join it through
// ZVDodudSubsystems::ScriptEditorView.
//
// Make it with std::make_shared (it observes notifications). Main thread only.

#include <ZVDodudKit/Subsystems/ScriptEditing/HVScriptViewDelegate.h>
#include <ZVDodudKit/Subsystems/ScriptEditing/ScriptEditorView.h>

#include <ZVDodudKit/Model/Script/HVScriptMetaDataParser.h>

#include <Platform/Core/Error.h>
#include <Platform/Core/Notification.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>
#include <Platform/Text/LayoutManagerDelegate.h>
#include <Platform/Text/TextStorage.h>
#include <Platform/Text/TextTab.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class ScriptMetaData;
class ZVImage;

// The domain of the controller's loading errors; the user info holds the alert's texts.
inline const QString HVScriptEditorErrorDomain = QStringLiteral("com.zorvane.toonfold.script");
enum : qint64 {
    HVScriptEditorUnreadableScriptError = 1,
};
// The alert's button text in the user info of a loading error (its title is the
// error's description, its message the failure reason).
inline const QString HVScriptEditorAlertButtonKey = QStringLiteral("HVScriptEditorAlertButton");

class HVScriptEditorController : public platform::Object,
                                 public ZVDodudSubsystems::HVScriptViewDelegate,
                                 public platform::LayoutManagerDelegate {
public:
    HVScriptEditorController();
    ~HVScriptEditorController() override;

    // The script view (not owned); what the controller holds is given to it at once.
    std::shared_ptr<ZVDodudSubsystems::ScriptEditorView> textView() const { return _textView.lock(); }
    void setTextView(std::weak_ptr<ZVDodudSubsystems::ScriptEditorView> textView);

    const std::shared_ptr<platform::TextStorage>& textStorage() const { return _textStorage; }
    const std::shared_ptr<HVScriptMetaDataParser>& scriptParser() const { return _scriptParser; }
    const std::shared_ptr<ScriptMetaData>& scriptMetaData() const { return _scriptMetaData; }
    // Keeps the metadata, gives it to the parser, resets the typing attributes.
    void setScriptMetaData(std::shared_ptr<ScriptMetaData> scriptMetaData);

    // Loads RTF. Data that is no readable RTF leaves the script as it was and gives
    // false with the same error as unreadable text.
    bool setScriptAsRTFData(const QByteArray& data, platform::Error* error = nullptr);
    // Loads plain text: UTF-8, else ASCII, else UTF-16 (by its byte-order mark, else
    // little-endian), each decoded strictly. When none fits, false with the error "Error
    // reading script file" / "That file is not in a format Toonfold understands" / "OK"
    // for the window's alert; the script stays as it was.
    bool setScriptAsTextData(const QByteArray& data, platform::Error* error = nullptr);
    // The whole text as RTF with no document attributes ("script.rtf").
    QByteArray scriptAsRTFData() const;
    // The script's first page on A4, or US Letter where the user prefers it, fitted into
    // 512 x 512 points at `scale` pixels per point (the view's backing scale: 1024 x
    // 1024 pixels at 2).
    std::shared_ptr<ZVImage> thumbnail(double scale = 1) const;

    // ---- The view's delegate answers (through the parser)
    HVScriptMetaDataParser::StanzaList scriptViewDidChangeTextForRange(ZVDodudSubsystems::ScriptEditorView* view,
                                                                      platform::Range range) override;
    void scriptViewDirtyStanzaForRange(ZVDodudSubsystems::ScriptEditorView* view, platform::Range range) override;
    HVScriptMetaDataParser::StanzaList scriptViewStanzaArrayForStanza(
        ZVDodudSubsystems::ScriptEditorView* view, const std::shared_ptr<HVScriptStanza>& stanza) override;
    std::shared_ptr<HVScriptStanza> scriptViewStanzaAtLocation(ZVDodudSubsystems::ScriptEditorView* view,
                                                               std::uint64_t index) override;
    // Stores the view's tab stops in the metadata (without a notification: tab stops
    // change no parse).
    void scriptViewDidUpdateTabStops(ZVDodudSubsystems::ScriptEditorView* view) override;
    QString titleForScriptView(ZVDodudSubsystems::ScriptEditorView* view) override;
    QString issueForScriptView(ZVDodudSubsystems::ScriptEditorView* view) override;
    QString authorForScriptView(ZVDodudSubsystems::ScriptEditorView* view) override;
    QString copyrightForScriptView(ZVDodudSubsystems::ScriptEditorView* view) override;
    // A finished layout redisplays the stanza ruler.
    void layoutManagerDidCompleteLayoutForTextContainer(platform::LayoutManager& layoutManager,
                                                        platform::TextContainer* textContainer, bool atEnd) override;
    // How many times the whole script was parsed again for a keyword change.
    int fullParseCount() const { return _fullParseCount; }

    // The script font's defaults with the metadata's tab stops, for the view; and the
    // observation of keyword-table changes of any script.
    void resetTypingAttributes();
    // A full re-parse: from 0, the stanzas to the view, the view redisplayed.
    void refreshScriptViews(const platform::Notification& notification);

    // What the view is given, kept here as well.
    double fontSize() const { return _fontSize; }
    const platform::ValueMap& typingAttributes() const { return _typingAttributes; }
    const std::vector<platform::TextTab>& tabStops() const { return _tabStops; }
    const HVScriptMetaDataParser::StanzaList& stanzas() const { return _stanzas; }

    // The category of the controller's observations.
    static QString scriptEditorCategory();

private:
    void _setScript(const platform::AttributedString& script);
    void setStanzas(const HVScriptMetaDataParser::StanzaList& stanzas);

    std::weak_ptr<ZVDodudSubsystems::ScriptEditorView> _textView;
    std::shared_ptr<platform::TextStorage> _textStorage;
    std::shared_ptr<HVScriptMetaDataParser> _scriptParser;
    std::shared_ptr<ScriptMetaData> _scriptMetaData;

    double _fontSize = 12;
    platform::ValueMap _typingAttributes;
    std::vector<platform::TextTab> _tabStops;
    HVScriptMetaDataParser::StanzaList _stanzas;
    bool _observing = false;
    int _fullParseCount = 0;
};
