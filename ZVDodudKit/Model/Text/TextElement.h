#pragma once

// The base of every element that carries editable rich text (captions, the bubbles of
// balloons). The text is an attributed string laid out inside the element's own outline
// (cut by its panel when the element is clipped) with the graphics kit's shape text
// container and vertical layout manager, and drawn as glyph outlines, so it looks the
// same on screen, in pictures and in PDF.
//
// The text follows the element's style: font, colour, underline and alignment are written
// into the whole string when those style keys change, and the in-place editor writes the
// first character's values back into the style when it commits (updateStyleFont,
// updateStyleTextAlignment). Date, page-number and page-count tokens in the text are
// refreshed for the page being drawn.
//
// Subclasses shape the text through three hooks: textOutline (the outline the text flows
// in), shouldKeepCenteredWhenEditing (whether growth keeps the centre) and
// resizeToFitLayout (a balloon lets its geometry follow its bubbles after it). They draw
// the text themselves, from their uncachable drawing, with drawStringWithContext.
//
// The layout objects (storage, layout manager, container) are made at the first layout or
// drawing and live as long as the element; the in-place editor is built over them, so the
// editor and the element share one layout. Main thread only.

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Script/ScriptFragmentText.h>
#include <ZVGraphicsKit/Type/ZVAttributedStringAdditions.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Value.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/LayoutManagerDelegate.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ZVShapeTextContainer;
class ZVVerticalLayoutManager;

namespace platform {
class TextStorage;
}

// Token kinds and their properties.
inline const QString TFTokenDateKindKey = QStringLiteral("date");
inline const QString TFTokenPageNumberKindKey = QStringLiteral("pageNumber");
inline const QString TFTokenPageCountKindKey = QStringLiteral("pageCount");
inline const QString TFTokenDateDateValuePropertyKey = QStringLiteral("date");
inline const QString TFTokenDateDateStylePropertyKey = QStringLiteral("dateStyle");
inline const QString TFTokenDateTimeStylePropertyKey = QStringLiteral("timeStyle");
inline const QString TFTokenDateUpdateOnOpenPropertyKey = QStringLiteral("updateOnOpen");

// The search options of findText (the platform's string compare options).
enum TextSearchOption : std::uint32_t { TextSearchCaseInsensitive = 1, TextSearchLiteral = 2, TextSearchBackwards = 4 };

class TextElement : public Element,
                    public platform::LayoutManagerDelegate,
                    public ZVTokenDelegate,
                    public ScriptFragmentText {
public:
    // init: no text; the layout is marked as needed.
    TextElement();
    TextElement(platform::Size size, std::shared_ptr<StyleDef> style);
    // Element's copy with a copy of the text; the copy makes layout objects of its own.
    TextElement(const TextElement& other);
    ~TextElement() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

    static QStringList otherUndoableProperties();

    // --- Text

    // The model text; empty when none was ever set (hasString tells the two apart).
    platform::AttributedString string() const override;
    bool hasString() const { return _string != nullptr; }
    // Stores a copy (announced as "string") and loads it into the text storage.
    void setString(const platform::AttributedString& string) override;
    // Lets go of the drawn glyph outlines and of the layout (storage, layout manager and
    // container, made and laid out again at the next drawing), then the base's. The layout
    // stays while the text is edited or shows a highlight: both live in it.
    void purge() override;
    // Back to no text at all (documents and copies of elements without text).
    void clearString();
    platform::TextStorage* textStorage() const { return _textStorage.get(); }
    ZVVerticalLayoutManager* layoutManager() const { return _layoutManager.get(); }
    ZVShapeTextContainer* textContainer() const { return _textContainer.get(); }
    bool hasEditableString() const { return true; }
    bool isMultipleFont() const override;
    // The bounds of the outline; the zero rect without one.
    platform::Rect textFrame() const;

    // --- Editing hooks

    bool textIsBeingEdited() const { return _textIsBeingEdited; }
    void setTextIsBeingEdited(bool edited);
    // The outline the text flows in, in page coordinates as drawn (turned by the angle).
    virtual std::shared_ptr<ZVBezierPath> textOutline() const;
    // Whether growth to fit keeps the centre (otherwise the bottom edge stays put).
    virtual bool shouldKeepCenteredWhenEditing() const { return true; }
    virtual bool shouldResizeWidthWhenEditing() const;
    virtual bool shouldResizeHeightWhenEditing() const;

    // --- Layout

    // At most this many characters of one element's text (100 000 unless set) are laid
    // out and drawn: the rest is kept and saved but not shown, with a warning naming the
    // element, since the layout of a paragraph of many millions of characters fails and
    // no caption shows that much. Every layout of the element goes through its storage,
    // which holds the characters up to the cap (never half a surrogate pair).
    static std::uint64_t maximumLaidOutLength();
    // For tests; 0 puts the default back.
    static void setMaximumLaidOutLength(std::uint64_t length);
    static constexpr std::uint64_t DefaultMaximumLaidOutLength = 100000;

    void setNeedsRelayout() { _needsToRelayout = true; }
    bool needsRelayout() const { return _needsToRelayout; }
    void relayoutText() override;
    void relayoutTextIfNeeded();
    // The shape the text is laid out in, unrotated, in page coordinates; null when the
    // panel leaves nothing of the outline.
    std::shared_ptr<ZVBezierPath> shapeForText() const;
    // Lays the text out in the shape; the glyph range placed in the container.
    platform::Range doLayoutWithShape(const std::shared_ptr<ZVBezierPath>& shape);
    // Grows the element step by step until its text fits; true when it had to grow.
    bool resizeToFitLayout() override;
    // Sizes the element against another: the margin as an override, a width of the
    // other's width (times maxWidth when it is wider than 100), the height grown from
    // 1 one point at a time up to maxHeight of the other's height until the text fits.
    void resizeToFitElement(const Element& other, float margin, float maxHeight, float maxWidth);
    void resizeToFitElement(const Element& other, float margin) { resizeToFitElement(other, margin, 0.25f, 0.75f); }
    void resizeToFitElement(const Element& other) { resizeToFitElement(other, floatValueForKey(u"text_margin")); }
    // After the user picked a font.
    void expandToFitUsingSelectedFont();
    bool isTooSmall() const { return _tooSmall; }
    // The margin the text keeps from the outline: the style's, plus half the stroke
    // where the stroke lies over the text area.
    float effectiveTextMargin() const;
    // The layout manager's justification for the style's vertical justification.
    int verticalJustification() const;

    void layoutManagerDidCompleteLayoutForTextContainer(platform::LayoutManager& layoutManager,
                                                        platform::TextContainer* textContainer, bool atEnd) override;

    // --- Tokens

    bool hasTokenOfKind(const QString& kind) const;
    bool hasPageNumberToken() const override { return hasTokenOfKind(TFTokenPageNumberKindKey); }
    bool hasNumberOfPagesToken() const override { return hasTokenOfKind(TFTokenPageCountKindKey); }
    void updateAllTokensForPage(const std::shared_ptr<Page>& page) override;
    std::shared_ptr<Page> _currentPage() const { return _currentPageLink.lock(); }
    void _setCurrentPage(const std::shared_ptr<Page>& page) { _currentPageLink = page; }
    std::optional<platform::AttributedString> tokenValueForKind(const QString& kind, platform::ValueMap& properties,
                                                                const platform::ValueMap& defaultAttributes) override;

    // --- Clip indicator and drawing

    static QString clipIndicatorImageName() { return QStringLiteral("clipped-indicator.png"); }
    static platform::Size clipIndicatorImageSizeAtScale(float scale);
    platform::Point clipIndicatorCenter() const;
    // The indicator at the same size on screen at any zoom, when the text does not fit.
    void drawClipIndicatorIfNeededAtScale(float scale);
    void drawClipIndicatorAtPoint(platform::Point point, float scale);
    // The laid-out text into the context's graphics context; nothing while edited. The
    // glyph outlines drawn are kept for the element's current revision (and its style's,
    // its main element's and its panel's) and drawn again as they are until one of them
    // changes, the text is laid out anew or the highlight changes.
    void drawStringWithContext(const DodudDrawingContext& context);
    // How often the kept glyph outlines were made anew, over all text elements.
    static std::uint64_t textDrawingCount();

    // --- Find

    // The first match in the plain characters, or Range::notFound(). Forwards from the
    // location to the end; backwards (TextSearchBackwards) in the characters before the
    // location, where the location may be the length (the whole text).
    platform::Range findText(const QString& text, std::int64_t location, std::uint32_t options) const;
    platform::Range findText(const QString& text) const { return findText(text, 0, TextSearchCaseInsensitive); }
    bool containsText(const QString& text) const override;
    // A temporary yellow background in the layout (never stored in the text).
    void highlightRange(platform::Range range) override;
    void unhighlightRange(platform::Range range) override;

    // --- Style and string kept in step

    bool fontFamilyValid() const override { return true; }
    bool fontStyleValid() const override { return true; }
    bool fontSizeValid() const override { return true; }
    bool fontColorValid() const override { return true; }
    bool textAlignmentValid() const override { return true; }
    void fontStyleWillChangeForKey(const QString& key) override;
    void fontStyleChangedForKey(const QString& key) override;
    void textStyleWillChangeForKey(const QString&) override {}
    void textStyleChangedForKey(const QString& key) override;
    // Every text and font key of the style into the string.
    void updateStringFromStyle();
    // The first character's colour, underline and font into the style (the editor's commit).
    void updateStyleFont();
    // The first paragraph's alignment into the style.
    void updateStyleTextAlignment();
    void updateStyleFont(const platform::Font& font);

    platform::Value valueForFontAspect(ZVFontAspect aspect) const override;
    void setValueForFontAspect(const platform::Value& value, ZVFontAspect aspect) override;
    bool _boolValueForFontAspect(ZVFontAspect aspect) const override;
    void _setBoolValueForFontAspect(bool value, ZVFontAspect aspect) override;
    platform::Value _valueFromStringForFontAspect(ZVFontAspect aspect) const;
    platform::Value _valueFromStyleForFontAspect(ZVFontAspect aspect) const;

    // The text attributes the inspector binds to.
    bool bold() const { return _boolValueForFontAspect(ZVFontAspectBold); }
    void setBold(bool bold) { setValueForFontAspect(platform::Value(bold), ZVFontAspectBold); }
    bool italic() const { return _boolValueForFontAspect(ZVFontAspectItalic); }
    void setItalic(bool italic) { setValueForFontAspect(platform::Value(italic), ZVFontAspectItalic); }
    bool underlined() const { return _boolValueForFontAspect(ZVFontAspectUnderline); }
    void setUnderlined(bool underlined) { setValueForFontAspect(platform::Value(underlined), ZVFontAspectUnderline); }
    platform::Value textColor() const { return valueForFontAspect(ZVFontAspectColor); }
    void setTextColor(const platform::Value& color) { setValueForFontAspect(color, ZVFontAspectColor); }
    float kerning() const;
    void setKerning(float kerning);
    int textAlignment() const override;
    void setTextAlignment(int alignment);
    float lineSpacing() const;
    void setLineSpacing(float spacing);
    float paragraphSpacing() const;
    void setParagraphSpacing(float spacing);
    float paragraphSpacingBefore() const;
    void setParagraphSpacingBefore(float spacing);

    // The style's horizontal justification as a paragraph alignment, and back.
    static int paragraphAlignmentForJustification(int justification);
    static int justificationForParagraphAlignment(int alignment);

    // --- Reactions to changes

    void keyPathChangedFromValue(const QString& keyPath, const platform::Value& oldValue,
                                 const platform::Value& newValue) override;
    // Also at every did-change (see markLayoutDirtyForKeyPath).
    void didChangeValueForKey(QStringView key) override;
    using Element::didChangeValueForKey;
    void styleChangedWithInfo(const platform::ValueMap& info) override;

protected:
    // The storage, layout manager and container, made when missing.
    void _configureLayoutManager();
    // The point size the too-small rule reads.
    float textPointSize() const;

private:
    bool _tooSmall = false;
    bool _textIsBeingEdited = false;
    bool _needsToRelayout = true;
    bool _wasClipped = false;
    bool _hasHighlight = false;
    std::shared_ptr<ZVVerticalLayoutManager> _layoutManager;
    std::shared_ptr<platform::AttributedString> _string;
    std::shared_ptr<ZVShapeTextContainer> _textContainer;
    std::shared_ptr<platform::TextStorage> _textStorage;
    std::weak_ptr<Page> _currentPageLink;
    // The drawn glyph outlines and the shape they are clipped to, with what they depend on.
    struct TextDrawing {
        std::vector<std::uint64_t> key;
        std::shared_ptr<ZVBezierPath> shape;
        std::vector<platform::LayoutManager::GlyphFill> glyphs;
        bool needsClip = true;
    };
    std::unique_ptr<TextDrawing> _textDrawing;
    // Grows with what the element's revision does not see (layout, highlight, editing).
    std::uint64_t _textDrawingGeneration = 0;

    std::vector<std::uint64_t> textDrawingKey() const;
    void dropTextDrawing() { ++_textDrawingGeneration; }

    void loadStringIntoStorage();
    // The text as the storage holds it: the whole string, or its characters up to the cap.
    platform::AttributedString laidOutString() const;
    // Whether the storage holds laidOutString() (without making it).
    bool storageHoldsString() const;
    // The keys whose change makes the container's geometry stale: frame, size, text,
    // clipping, style, panel and every text, font, shape and stroke key; the centre and
    // angle only where the panel cuts (or cut) the element.
    void markLayoutDirtyForKeyPath(QStringView keyPath);
    // A paragraph attribute over the whole text, stored with setString; nothing when empty.
    void setParagraphAttributeOverString(QStringView key, const platform::Value& value);
    float paragraphFloat(QStringView key, float whenEmpty, float whenAbsent) const;
};
