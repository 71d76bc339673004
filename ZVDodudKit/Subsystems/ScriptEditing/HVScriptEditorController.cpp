/*
 * Keeps the script's text, stanzas and tab stops in step with the script view and the metadata. A
 * load decodes its data first and reaches _setScript only on success, so a failed one changes
 * nothing. An edit comes back through scriptViewDidChangeTextForRange, which parses from the
 * edited place on, while a keyword change goes through refreshScriptViews and parses everything.
 * What the view needs is cached here, because the view is held weakly and may be set late or be
 * gone.
 */
#include <ZVDodudKit/Subsystems/ScriptEditing/HVScriptEditorController.h>

#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVNotificationCategory.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/RTFReader.h>
#include <Platform/Text/RTFWriter.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>

#include <QStringDecoder>

#include <optional>

namespace {

// In points; thumbnail() multiplies this by the scale to get the pixel side of the square.
constexpr double ThumbnailSide = 512;
// Left free on all four sides of the thumbnail's page, so it is subtracted twice from each
// dimension.
constexpr double PageInset = 36;

// The error the window shows as an alert when a script cannot be read.
platform::Error unreadableScriptError(const std::optional<platform::Error>& underlying = std::nullopt)
{
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    QVariantMap userInfo{
        {platform::NSLocalizedDescriptionKey, bundle.localizedString(QStringLiteral("Error reading script file"))},
        {platform::NSLocalizedFailureReasonErrorKey,
         bundle.localizedString(QStringLiteral("That file is not in a format Toonfold understands"))},
        {HVScriptEditorAlertButtonKey, bundle.localizedString(QStringLiteral("OK"))},
    };
    // Only the RTF path has a reader's error to pass on; plain text that fits no encoding has
    // none.
    if (underlying)
        userInfo.insert(platform::NSUnderlyingErrorKey, QVariant::fromValue(*underlying));
    return platform::Error(HVScriptEditorErrorDomain, HVScriptEditorUnreadableScriptError, userInfo);
}

std::optional<QString> decodedStrictly(const QByteArray& data, QStringConverter::Encoding encoding)
{
    // Stateless makes a sequence cut off at the end of the data an error, where a stateful decoder
    // would wait for more bytes.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // The decoding runs when the result is turned into a QString, so hasError() tells something
    // only after this line.
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> asciiText(const QByteArray& data)
{
    for (const char c : data) {
        if (std::uint8_t(c) >= 0x80)
            return std::nullopt;
    }
    // Below 0x80 Latin-1 and ASCII are the same, so this conversion changes no character.
    return QString::fromLatin1(data);
}

// UTF-16 by its byte-order mark, big-endian without one; an odd length or a surrogate
// without its other half is no UTF-16.
std::optional<QString> utf16Text(const QByteArray& data)
{
    if (data.size() % 2 != 0)
        return std::nullopt;
    // Reads through an unsigned type: a plain char may be negative, and its sign bits would spoil
    // the shifts and the comparisons with 0xFF.
    const auto byte = [&](qsizetype i) { return std::uint8_t(data[i]); };
    bool bigEndian = true;
    qsizetype i = 0;
    if (data.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        bigEndian = false;
        // Steps over the mark so that it does not become the first character of the script.
        i = 2;
    } else if (data.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
        i = 2;
    }
    QString text;
    text.reserve((data.size() - i) / 2);
    for (; i < data.size(); i += 2) {
        // The bytes FF FE 41 00 give the single unit 0x0041, "A"; FE FF 00 41 gives the same.
        const char16_t unit = bigEndian ? char16_t(byte(i) << 8 | byte(i + 1)) : char16_t(byte(i + 1) << 8 | byte(i));
        text.append(QChar(unit));
    }
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k].isHighSurrogate()) {
            if (k + 1 >= text.size() || !text[k + 1].isLowSurrogate())
                return std::nullopt;
            // Skips the low half of a good pair, which the next turn would otherwise take for a
            // lone one. D83D DE00 passes, DE00 by itself does not.
            ++k;
        } else if (text[k].isLowSurrogate()) {
            return std::nullopt;
        }
    }
    return text;
}

// Values that hold no text tab are skipped; the others keep their order.
std::vector<platform::TextTab> tabStopsOf(const platform::ValueList& values)
{
    std::vector<platform::TextTab> tabs;
    for (const platform::Value& value : values) {
        if (const platform::TextTab* tab = platform::TextTab::fromValue(value))
            tabs.push_back(*tab);
    }
    return tabs;
}

}  // namespace

HVScriptEditorController::HVScriptEditorController()
    : _textStorage(std::make_shared<platform::TextStorage>()), _scriptParser(std::make_shared<HVScriptMetaDataParser>())
{
}

// The view is told first, while the controller's members still exist. The observation is removed
// only if resetTypingAttributes() ever registered it.
HVScriptEditorController::~HVScriptEditorController()
{
    if (auto view = textView())
        view->scriptDelegateWillGoAway();
    if (_observing)
        ZVNotificationCenter::defaultCenter().removeObserver(this, scriptEditorCategory());
}

QString HVScriptEditorController::scriptEditorCategory()
{
    // __PRETTY_FUNCTION__ names this very function, so each call yields the same text. Registering
    // and removing must both go through here, or the removal would ask for a different category.
    return ZVNotificationCategory(__PRETTY_FUNCTION__);
}

void HVScriptEditorController::setTextView(std::weak_ptr<ZVDodudSubsystems::ScriptEditorView> textView)
{
    _textView = std::move(textView);
    // Brings a view that arrives after a load or a metadata change up to date. A null or expired
    // view is merely stored, and the cached values wait for the next one.
    if (auto view = _textView.lock()) {
        view->setFontSize(_fontSize);
        view->setTabStops(_tabStops);
        view->setTypingAttributes(_typingAttributes);
        view->setStanzas(_stanzas);
    }
}

void HVScriptEditorController::setScriptMetaData(std::shared_ptr<ScriptMetaData> scriptMetaData)
{
    _scriptMetaData = std::move(scriptMetaData);
    _scriptParser->setMetaData(_scriptMetaData);
    // Comes after the assignment because it reads the tab stops from _scriptMetaData. Null
    // metadata is allowed and leaves no tab stops.
    resetTypingAttributes();
}

bool HVScriptEditorController::setScriptAsRTFData(const QByteArray& data, platform::Error* error)
{
    platform::Error readError;
    QStringList warnings;
    const std::optional<platform::AttributedString> script = platform::RTFReader::attributedStringWithRTF(data, &readError, &warnings);
    if (!script) {
        ZV_WARN(QStringLiteral("the script is no readable RTF: %1").arg(readError.localizedDescription()));
        platform::setError(error, unreadableScriptError(readError));
        return false;
    }
    // Warnings are logged but do not stop the load.
    for (const QString& warning : warnings)
        ZV_WARN(QStringLiteral("reading the script: %1").arg(warning));
    _setScript(*script);
    return true;
}

// Tries the encodings in turn and takes the first that fits. Empty data is valid UTF-8, so it
// loads as an empty script rather than failing.
bool HVScriptEditorController::setScriptAsTextData(const QByteArray& data, platform::Error* error)
{
    std::optional<QString> text = decodedStrictly(data, QStringConverter::Utf8);
    if (!text)
        text = asciiText(data);
    // UTF-16 that starts with a byte-order mark gets this far because FE and FF never occur in
    // valid UTF-8.
    if (!text)
        text = utf16Text(data);
    if (!text) {
        platform::setError(error, unreadableScriptError());
        return false;
    }
    _setScript(platform::AttributedString(*text));
    return true;
}

QByteArray HVScriptEditorController::scriptAsRTFData() const
{
    return platform::RTFWriter::RTFFromAttributedString(*_textStorage);
}

// The common end of both loaders: takes over the font size, replaces the text, renews the typing
// attributes and puts the cursor at the start.
void HVScriptEditorController::_setScript(const platform::AttributedString& script)
{
    // Attributes can be asked for at index 0 only if there is a character there. An empty script,
    // or one whose first character has no font, keeps the previous size.
    if (script.length() > 0) {
        const platform::Font font = platform::Font::fromValue(script.attribute(platform::NSFontAttributeName, 0));
        if (!font.isNull()) {
            _fontSize = font.pointSize();
            if (auto view = textView())
                view->setFontSize(_fontSize);
        }
    }
    // The bracket makes the storage treat the replacement as one edit.
    _textStorage->beginEditing();
    _textStorage->setAttributedString(script);
    _textStorage->endEditing();
    resetTypingAttributes();
    // A selection from the old text could lie beyond the end of a shorter new one.
    if (auto view = textView())
        view->setSelectedRange(platform::Range(0, 0));
}

void HVScriptEditorController::resetTypingAttributes()
{
    _tabStops = _scriptMetaData ? tabStopsOf(_scriptMetaData->tabStops()) : std::vector<platform::TextTab>();
    platform::ParagraphStyle style = platform::ParagraphStyle::defaultParagraphStyle();
    // Typed paragraphs carry the metadata's tab stops through this style, beside the copy the view
    // gets by itself.
    style.tabStops = _tabStops;
    _typingAttributes = Script::defaultScriptTypingAttributes();
    _typingAttributes.insert(platform::NSParagraphStyleAttributeName, style.toValue());
    if (auto view = textView()) {
        view->setTabStops(_tabStops);
        view->setTypingAttributes(_typingAttributes);
        platform::ParagraphStyle plain = platform::ParagraphStyle::defaultParagraphStyle();
        // The view's default style gets an empty list, so the stock tab stops do not appear where
        // a paragraph has no style of its own.
        plain.tabStops.clear();
        view->setDefaultParagraphStyle(plain);
    }
    // Any script's table change re-parses this one; observed once, however often the
    // attributes are reset.
    if (!_observing) {
        ZVNotificationCenter::defaultCenter().addObserver(this, &HVScriptEditorController::refreshScriptViews,
                                                          ScriptMetaDataChangedNotification, scriptEditorCategory(), nullptr);
        _observing = true;
    }
}

void HVScriptEditorController::refreshScriptViews(const platform::Notification&)
{
    ++_fullParseCount;
    // The parser works on the text it was last given, so it gets the storage's current string
    // before it parses.
    _scriptParser->setText(_textStorage->string());
    setStanzas(_scriptParser->parse());
    if (auto view = textView())
        view->setNeedsDisplay();
}

// Stores the list and passes it to the view, if there is one. It asks for no redisplay;
// refreshScriptViews() does that itself.
void HVScriptEditorController::setStanzas(const HVScriptMetaDataParser::StanzaList& stanzas)
{
    _stanzas = stanzas;
    if (auto view = textView())
        view->setStanzas(_stanzas);
}

// ---- The view's delegate answers

HVScriptMetaDataParser::StanzaList HVScriptEditorController::scriptViewDidChangeTextForRange(
    ZVDodudSubsystems::ScriptEditorView*, platform::Range range)
{
    _scriptParser->setText(_textStorage->string());
    // Only the start of the range matters, since the parse runs from there. The view gets the new
    // stanzas as the return value, so setStanzas() is not called.
    _stanzas = _scriptParser->parseFromLocation(range.location);
    return _stanzas;
}

void HVScriptEditorController::scriptViewDirtyStanzaForRange(ZVDodudSubsystems::ScriptEditorView*, platform::Range range)
{
    // Passes on just the place; the parser gets no new text here and nothing is parsed by this
    // call.
    _scriptParser->dirtyFromLocation(range.location);
}

HVScriptMetaDataParser::StanzaList HVScriptEditorController::scriptViewStanzaArrayForStanza(
    ZVDodudSubsystems::ScriptEditorView*, const std::shared_ptr<HVScriptStanza>& stanza)
{
    return _scriptParser->stanzaArrayForStanza(stanza);
}

std::shared_ptr<HVScriptStanza> HVScriptEditorController::scriptViewStanzaAtLocation(ZVDodudSubsystems::ScriptEditorView*,
                                                                                     std::uint64_t index)
{
    return _scriptParser->stanzaAtLocation(index);
}

// Carries tab stops from the view to the controller, the reverse of resetTypingAttributes().
void HVScriptEditorController::scriptViewDidUpdateTabStops(ZVDodudSubsystems::ScriptEditorView* view)
{
    if (!view)
        return;
    _tabStops = view->scriptTabStops();
    // Without metadata the new tab stops live only in the cache, and the next
    // resetTypingAttributes() empties it.
    if (!_scriptMetaData)
        return;
    platform::ValueList values;
    for (const platform::TextTab& tab : _tabStops)
        values.append(tab.toValue());
    // Written back as values, the form in which tabStopsOf() reads them at the next reset.
    _scriptMetaData->setTabStops(values);
}

void HVScriptEditorController::layoutManagerDidCompleteLayoutForTextContainer(platform::LayoutManager&,
                                                                              platform::TextContainer*, bool)
{
    if (auto view = textView())
        view->setStanzaRulerNeedsDisplay();
}

// This and the three answers after it read the metadata at each call, so a changed field shows at
// the next request; without metadata they are empty.
QString HVScriptEditorController::titleForScriptView(ZVDodudSubsystems::ScriptEditorView*)
{
    return _scriptMetaData ? _scriptMetaData->title() : QString();
}

QString HVScriptEditorController::issueForScriptView(ZVDodudSubsystems::ScriptEditorView*)
{
    return _scriptMetaData ? _scriptMetaData->issue() : QString();
}

QString HVScriptEditorController::authorForScriptView(ZVDodudSubsystems::ScriptEditorView*)
{
    return _scriptMetaData ? _scriptMetaData->author() : QString();
}

QString HVScriptEditorController::copyrightForScriptView(ZVDodudSubsystems::ScriptEditorView*)
{
    return _scriptMetaData ? _scriptMetaData->copyright() : QString();
}

// Works in two steps: the text is laid out and drawn on a picture of the full page, then that
// picture is scaled and turned over into the thumbnail. The editor's own storage is only copied
// from.
std::shared_ptr<ZVImage> HVScriptEditorController::thumbnail(double scale) const
{
    const std::shared_ptr<PageFormat> format =
        PageFormat::pageFormatWithName(PageFormat::prefersUSLetter() ? QStringLiteral("US Letter") : QStringLiteral("A4"));
    const platform::Size pageSize = format->size();

    // A copy of the text with a layout manager of its own.
    auto storage = std::make_shared<platform::TextStorage>(platform::AttributedString(*_textStorage));
    auto layoutManager = std::make_shared<platform::LayoutManager>();
    // The single container is as large as the page without its insets: a page of 612 x 792 leaves
    // 540 x 720. Text that does not fit in it is not drawn, which limits the picture to the first
    // page.
    auto container = std::make_shared<platform::TextContainer>(
        platform::Size(pageSize.width - 2 * PageInset, pageSize.height - 2 * PageInset));
    layoutManager->addTextContainer(container);
    storage->addLayoutManager(layoutManager);

    // The page. Its picture's context is not flipped, so the text comes out upside down
    // here; the thumbnail turns the whole page over.
    const std::shared_ptr<ZVImage> page = ZVImage::initWithCGSize(pageSize);
    page->lockFocus();
    if (platform::GraphicsContext* context = platform::GraphicsContext::current()) {
        // The background is painted before the glyphs, as it would cover them otherwise.
        context->setFillColor(platform::RGBAColor::white());
        context->fillRect(platform::Rect(0, 0, pageSize.width, pageSize.height));
        const platform::Range glyphs = layoutManager->glyphRangeForTextContainer(container.get());
        layoutManager->drawGlyphsForGlyphRange(glyphs, platform::Point(PageInset, PageInset));
    }
    // Ends drawing on the page before the page is used as the source for the thumbnail.
    page->unlockFocus();

    // In the view's backing pixels: 1024 x 1024 at twice the density.
    const double side = ThumbnailSide * (scale > 0 ? scale : 1);
    // Fits the page into the square with its proportions kept: 612 x 792 in a side of 1024 becomes
    // about 791 x 1024.
    platform::Rect frame = ZVRoundRect(ZVFitRectInRect(platform::Rect(0, 0, pageSize.width, pageSize.height),
                                                       platform::Rect(0, 0, side, side), false));
    // Drops any offset the fit gave the page within the square, since the picture is made just as
    // large as the page itself.
    frame.origin = platform::Point(0, 0);
    const std::shared_ptr<ZVImage> thumbnail = ZVImage::initWithCGSize(frame.size);
    thumbnail->lockFocus();
    if (platform::GraphicsContext::current()) {
        // Mirrors about the middle of the frame, so the page lands on its own area: at a height of
        // 1024, y = 100 goes to 924. It must be applied before the page is drawn.
        ZVAffineTransform::transformToScaleXBy(1, -1, platform::Point(frame.midX(), frame.midY())).concat();
        page->drawInRect(frame, {{ZVImageDrawingAutoFlipKey, platform::Value(true)},
                                 {ZVImageDrawingHighQualityKey, platform::Value(true)}});
    }
    thumbnail->unlockFocus();
    // Separates the temporary layout manager from the copied storage before both are released at
    // the end of the function.
    storage->removeLayoutManager(layoutManager.get());
    return thumbnail;
}
