#pragma once

// Display lettering: a short plain string (sound effects, titles) in the element's one
// font ("font_font"), drawn as the vector outlines of its glyphs with the element's fill,
// extra outlines, stroke and shadow, shifted against each other by spread, skew and
// stagger and bent to follow a six-node deform outline; the style can join the glyphs into
// one merged shape ("lettering_joined", which also turns ligatures on) and extrude them in
// 3D (the fragment "3D").
//
// The deform outline is a closed Path in page coordinates whose nodes are, by index:
// 0 top-left, 1 top-middle, 2 top-right, 3 bottom-right, 4 bottom-middle, 5 bottom-left.
// The top curve runs 0 → 1 → 2, the bottom curve is read 5 → 4 → 3 (against the path's
// direction), so both run left to right. The element's centre and size are the outline's
// bounds; every transform acts on the outline. The middle nodes follow their corners
// until the user has moved them (topNodeIsEdited, bottomNodeIsEdited).
//
// Everything derived from the text is cached in stages, each behind a rebuild mark: the
// glyph outlines (text, font, ligatures), their bounds (spread, skew, stagger) and the bent
// outlines (outline, size); then the merged outline and the 3D renderer's stroked path.
// Moving or reshaping a lettering rebuilds only the bent outlines. Besides the marks that
// the change hooks set, the glyphs remember the font and ligature setting and the bent
// outlines the deform outline they were made for, so a change that reaches the element by
// any route (a shared style edited, undo, a copy) is never drawn stale.
//
// Main thread only, like the rest of the model; a copy takes deep copies of the caches, so
// a worker that draws the copy shares nothing with the original.

#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Value.h>
#include <Platform/Text/Font.h>

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <memory>
#include <vector>

class Path;
class ZV3DPathRenderer;
class ZVBezierPath;

// The transaction of the reshape editor's edits of the deform outline; its end rebuilds
// the bent outlines.
inline const QString kHVLetteringTransactionPath = QStringLiteral("kHVLetteringTransactionPath");

class Lettering : public Element {
public:
    using DeformPoints = std::array<platform::Point, 6>;
    using PathList = std::vector<std::shared_ptr<ZVBezierPath>>;

    // The state documents are decoded into: no text, no outline.
    Lettering();
    // initWithSize:style:string: the frame's six deform points made into the outline.
    Lettering(platform::Size size, std::shared_ptr<StyleDef> style, const QString& string);
    // initWithSize:style: the text "Lettering".
    Lettering(platform::Size size, std::shared_ptr<StyleDef> style);
    // Element's copy, then text, outline, spacing and edited flags; the caches are
    // deep-copied.
    Lettering(const Lettering& other);
    ~Lettering() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;
    // "class: Lettering address: <0x...> rc: 1 center: {x, y} size: {w, h} string: ..."
    QString description() const override;

    // letteringWithStyle:andText: a lettering sized for the text: half the font's point
    // size per character wide and the point size high, at least 10 × 10.
    static std::shared_ptr<Lettering> letteringWithStyleAndText(std::shared_ptr<StyleDef> style, const QString& string);

    // --- Class operations
    static QStringList requiredStyleFragments();
    static void adjustDefaultValuesInStyle(StyleDef& style);
    static const QStringList& geometryProperties();
    static QStringList otherUndoableProperties();

    // --- Text

    const QString& string() const { return _string; }
    void setString(const QString& string);
    // The in-place editor's commit: the new text, the width grown or shrunk so that each
    // character keeps the width it had on average. An empty text is refused (WARN).
    void changeString(const QString& string);
    // A string that is a key of the table becomes its value (templates opened in another
    // language).
    void localizeText(const QHash<QString, QString>& table) override;
    // Lets go of the 3D renderer and its faces, the bent glyphs and the glyph outlines
    // (made again at the next drawing).
    void purge() override;
    bool textIsBeingEdited() const { return _textIsBeingEdited; }
    void setTextIsBeingEdited(bool edited);
    float spread() const { return _spread; }
    void setSpread(float spread);
    float skew() const { return _skew; }
    void setSkew(float skew);
    float stagger() const { return _stagger; }
    void setStagger(float stagger);

    // --- The deform outline

    std::shared_ptr<const Path> path() const { return _path; }
    // Stores a copy. The outline must have the six nodes (std::invalid_argument).
    void setPath(const Path& path);
    // The reshape editor's hand-back: the outline inside the lettering path transaction.
    void replacePath(const Path& path);
    // A copy for the reshape editor: every node but the middle ones is a Corner.
    std::shared_ptr<Path> editingPath() const;
    bool topNodeIsEdited() const { return _topNodeIsEdited; }
    void setTopNodeIsEdited(bool edited);
    bool bottomNodeIsEdited() const { return _bottomNodeIsEdited; }
    void setBottomNodeIsEdited(bool edited);
    // A new outline through the six points (relative to the centre, deform-point order:
    // top-left, top-right, bottom-right, bottom-left, top-middle, bottom-middle).
    void setPathFromDeformPoints(const DeformPoints& points);
    // The middle nodes follow their corners unless edited, the corner handles point
    // half-way to the middle nodes' handles; then centre and size from the outline.
    void updateGeometry() override;

    std::shared_ptr<ZVBezierPath> outlinePath() const override;
    // The rectangle of the outline's control points.
    std::shared_ptr<ZVBezierPath> outlinePathSimple(bool simple) const override;
    // Inside the deform outline or on its stroke (the glyphs are not tested), and inside
    // the clipping panel when clipped.
    bool containsPoint(platform::Point point, bool withinClipPath) const override;
    using Element::containsPoint;

    bool hasEditableShape() const override { return true; }
    bool hasUserShape() const override { return true; }
    bool hasComplexShape() const override { return true; }
    bool hasGlyphs() const override { return true; }

    // --- Transforms: all act on the outline

    void applyTransform(const ZVAffineTransform& transform, bool toSubElements) override;
    using Element::applyTransform;
    void resizeToSize(platform::Size size, bool withSubElements) override;
    using Element::resizeToSize;
    void moveToPoint(platform::Point point, bool withSubElements) override;
    using Element::moveToPoint;

    // --- The font

    // "font_font"; the user font of 48 points when the style has none.
    platform::Font font() const;
    void fontStyleWillChangeForKey(const QString& key) override;
    void fontStyleChangedForKey(const QString& key) override;
    bool fontFamilyValid() const override { return true; }
    bool fontStyleValid() const override { return true; }
    platform::Value selectedFontFamily() const override;
    platform::Value selectedFontStyle() const override;
    platform::Value selectedFontSize() const override { return platform::Value(); }
    void setSelectedFontFamily(const platform::Value& family) override;
    void setSelectedFontStyle(const platform::Value& style) override;
    void makeFontBigger() override { _changeFontSizeByDelta(1); }
    void makeFontSmaller() override { _changeFontSizeByDelta(-1); }
    bool bold() const;
    void setBold(bool bold);
    bool italic() const;
    void setItalic(bool italic);

    // --- Change tracking

    void keyPathChangedFromValue(const QString& keyPath, const platform::Value& oldValue,
                                 const platform::Value& newValue) override;
    void didChangeValueForKey(QStringView key) override;
    void styleChangedWithInfo(const platform::ValueMap& info) override;
    void transactionDidEnd(const QString& name) override;

    // --- Glyphs, bending and drawing

    // Rebuilds the glyph outlines from text and font; nothing while there is no text.
    void _regenerateGlyphsFromText() const;
    // The shift of glyph i in font space.
    platform::Point _deviationForGlyph(std::size_t index) const;
    void _rebuildGlyphsBounds() const;
    // A point of the flipped glyph space bent through the outline, relative to the centre.
    platform::Point deformPoint(platform::Point point) const;
    std::shared_ptr<ZVBezierPath> deformBezierPath(const ZVBezierPath& path) const;
    // The bent glyph outlines, last glyph first, rebuilt where stale.
    const PathList& _transformedGlyphs() const;
    // The whole text as one path, relative to the centre: the merged outline when joined
    // or extruded, else the bent outlines with an area appended, with the style's join.
    std::shared_ptr<ZVBezierPath> glyphOutlinePath() const;
    // Made at first use and configured from the "3D" fragment at every call.
    std::shared_ptr<ZV3DPathRenderer> threeDRenderer() const;
    // Element's, widened by the extrusion when 3D is on.
    platform::Rect strokedExtent() const override;
    void drawCachableAspectsWithContext(const DodudDrawingContext& context) override;
    void draw3DEffectWithPath(const std::shared_ptr<ZVBezierPath>& path, const DodudDrawingContext& context);
    void drawBezierPath(ZVBezierPath& path, const DodudDrawingContext& context);

    // The raw glyph outlines and their bounds (font space), as the caches hold them.
    const PathList& glyphPaths() const;
    platform::Rect glyphsBounds() const;

private:
    // The curve through the deform points at a point of the frame: the top edge (v = 0)
    // bends by the top-middle point, the bottom edge by the bottom-middle one, and the
    // edges between blend the two linearly. `tangent` gets a third of the derivative.
    static platform::Point _deformPoint(platform::Point point, const platform::Rect& frame, const DeformPoints& points,
                                        platform::Point* tangent);
    void _changeFontSizeByDelta(int delta);
    // A deform outline of the frame (a new lettering's), when a document's is unusable.
    void resetPathToFrame();
    // Stores the outline without announcement or copy.
    void storePath(std::shared_ptr<Path> path);
    void changeFont(const platform::Font& font);

    // The reactions of the key-path hook that need no old value.
    void noteChangedKey(QStringView key);
    void markGlyphsForRebuild();
    void markGlyphsBoundsForRebuild();
    void markCachedPathForRebuild();
    void drop3DPath() const;
    // What the renderer's stroked path was made with.
    QList<platform::Value> strokeFingerprint() const;

    QString _string;
    mutable PathList _glyphPaths;
    mutable bool _needsGlyphRebuild = true;
    mutable platform::Rect _glyphsBounds = platform::Rect::null();
    mutable bool _needsGlyphsBoundsRebuild = true;
    mutable bool _needsCachedPathRebuild = true;
    mutable std::optional<PathList> _cachedPath;
    mutable std::shared_ptr<ZVBezierPath> _mergedPath;
    float _spread = 0;
    float _skew = 0;
    float _stagger = 0;
    bool _textIsBeingEdited = false;
    bool _topNodeIsEdited = false;
    bool _bottomNodeIsEdited = false;
    mutable std::shared_ptr<ZV3DPathRenderer> _threeDRenderer;
    std::shared_ptr<Path> _path;

    // What the caches were made from.
    mutable platform::Font _glyphFont;
    mutable bool _glyphLigatures = false;
    mutable std::shared_ptr<const Path> _cachedPathSource;
    mutable QList<platform::Value> _threeDStroke;
};
