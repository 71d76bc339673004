#pragma once

// The base of everything that lies on a page (pages themselves included): a frame given
// by a centre and a size, turned by an angle about the centre, a lock and a clip flag,
// weak links up the tree (comic, page, clipping panel, group), the ordered sub-elements
// it owns (index 0 is drawn first, so it is the backmost) and a shared style with
// per-element overrides.
//
// Geometry is in page coordinates, in points, double precision; the angle is a float in
// degrees. Every setter goes through the runtime's change helper, so key-value observers
// (and through them undo) see every change. The links up the tree are weak: a dead
// target reads as null. The element never clears them itself; whoever takes it out of a
// page, panel or group resets them.
//
// Style values are read and written under style keys ("fill_opacity") with the generic
// key-value operations: style keys are no properties, so they reach the undefined-key
// hooks (StyleAccess). A read answers the element's override, else its style's value; a
// write is announced as a change of the key and stores an override only while it differs
// from the style's value.
//
// Changes are announced, not acted on: every will-change and did-change of a model key
// (a style key the style answers, or one of the class's undoable properties) is counted
// per key, and an element that lies on a page posts ElementWillChangeNotification at the
// first open change of a key and ElementChangedNotification when the last one closes.
// Undo tracking observes the same keys and records the old values; the element exempts
// its transaction keys from coalescing, so undo replays a named transaction step by step.
//
// Every operation is virtual so that subclasses can replace it. Where an operation has a
// form with and without the sub-element flag (moveToPoint, rotateByDegrees,
// applyTransform, resizeToSize, containsPoint) or with and without an index
// (addElement), subclasses override the full form and add `using Element::name;` so the
// short form stays visible. Copyable subclasses implement copy() as
// `return copyElement(*this);` with a copy constructor that copies their own fields.

#include <ZVDodudKit/Model/Styles/StyleAccess.h>
#include <ZVFoundation/Services/ZVKeyPathUndoer.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Type/ZVAttributedStringAdditions.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Dodud;
class DodudDrawingContext;
class GroupElement;
class ImageHandle;
class Page;
class Panel;
class StyleDef;
class Stylesheet;
class ZVBezierPath;
class ZVImage;
class ZVVectorBrush;

namespace platform {
class Color;
class GraphicsContext;
}

// The miter limit of the outlines shapes and balloons make: sharp points keep their tips.
inline constexpr double kTFMiterLimit = 25.0;

class Element : public platform::Object, public StyleAccess, public ZVKeyPathUndoer {
public:
    using ElementList = std::vector<std::shared_ptr<Element>>;

    // init: no sub-elements, no overrides, everything else zero, false or none (the state
    // documents are decoded into).
    Element();
    // initWithSize:style: the constructor of every new element: the size, the centre at
    // (width / 2, height / 2), the style held, fresh.
    Element(platform::Size size, std::shared_ptr<StyleDef> style);
    // The fields a copy takes from its source; copy() adds the sub-elements and links.
    // Subclasses' copy constructors call it and copy their own fields.
    Element(const Element& other);
    ~Element() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // --- Coding and copying

    // A copy of the element of its own class with copies of its sub-elements (added with
    // addElement, so a group's membership rules apply), the same style object, copies of
    // the override values, the same comic, page and panel links and fresh flag; unlocked,
    // in no group, without thumbnail.
    std::shared_ptr<platform::Object> copy() const override;
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

    // --- Geometry

    virtual platform::Point center() const { return _center; }
    void setCenter(platform::Point center);
    platform::Size size() const { return _size; }
    void setSize(platform::Size size);
    virtual float angle() const { return _angle; }
    void setAngle(float angle);
    // The angle; setting it rotates with sub-elements (rotateByDegrees).
    float rotation() const { return angle(); }
    void setRotation(float rotation);

    // The unrotated frame: the size centred on the centre.
    virtual platform::Rect frame() const;
    // The bounding box of the frame turned by the angle about its centre.
    platform::Rect extent() const;
    // width / height; 1 when the height is 0.
    virtual float aspectRatio() const;
    double width() const { return _size.width; }
    double height() const { return _size.height; }
    // Resize (with sub-elements) to the new width or height, then move so that the
    // origin of the extent stays where it was.
    virtual void setWidth(double width);
    virtual void setHeight(double height);
    // The origin of the extent; setting one moves the element by the difference.
    double extentX() const { return extent().origin.x; }
    double extentY() const { return extent().origin.y; }
    void setExtentX(double x);
    void setExtentY(double y);

    // A new rectangle path of the frame, unrotated; subclasses answer their outline (the
    // simple form a cheaper variant where they have one).
    virtual std::shared_ptr<ZVBezierPath> outlinePathSimple(bool simple) const;
    virtual std::shared_ptr<ZVBezierPath> outlinePath() const;
    // The outline turned by the angle about the centre.
    virtual std::shared_ptr<ZVBezierPath> clippingPath() const;
    // The rotation by that angle about the centre; none for an angle of exactly 0.
    std::optional<ZVAffineTransform> rotationTransformWithAngle(float angle) const;
    // A page point into the element's unrotated frame (turned by -angle about the
    // centre), and back.
    platform::Point convertPointToElement(platform::Point point) const;
    platform::Point convertPointFromElement(platform::Point point) const;
    // Hooks to recompute the geometry from the shape or from the sub-elements.
    virtual void updateGeometry() {}
    virtual void updateGeometryFromSubcomponents() {}

    // --- Owner links (weak)

    std::shared_ptr<Dodud> dodud() const { return _dodud.lock(); }
    void setDodud(const std::shared_ptr<Dodud>& dodud);
    virtual std::shared_ptr<Page> page() const;
    void setPage(const std::shared_ptr<Page>& page);
    virtual std::shared_ptr<Panel> panel() const;
    virtual void setPanel(const std::shared_ptr<Panel>& panel);
    std::shared_ptr<GroupElement> group() const;
    void setGroup(const std::shared_ptr<GroupElement>& group);
    // The group when there is one, else the page.
    std::shared_ptr<Element> owner() const;
    // The page link of the element and of every element below it.
    void changePage(const std::shared_ptr<Page>& page);
    // Out of the current page (its deleteElement), onto the new one as its frontmost
    // element, page links changed. The caller keeps the element alive; the flag is unused.
    virtual void moveToPage(const std::shared_ptr<Page>& page, bool withSubElements);
    void moveToPage(const std::shared_ptr<Page>& page) { moveToPage(page, true); }

    // --- Flags

    virtual bool locked() const { return _locked; }
    virtual void setLocked(bool locked);
    virtual bool shouldClip() const { return _shouldClip; }
    virtual void setShouldClip(bool shouldClip);
    // Clipping is asked for and a panel is set.
    bool isClipped() const;
    // Fresh: made with the size-and-style constructor and not yet edited.
    bool virgin() const { return _virgin; }
    void setVirgin(bool virgin);
    // A picture of the element kept for lists; the element neither makes nor draws it.
    const std::shared_ptr<ZVImage>& thumbnail() const { return _thumbnail; }
    void setThumbnail(const std::shared_ptr<ZVImage>& thumbnail);

    // --- Style

    const std::shared_ptr<StyleDef>& styleDef() const { return _styleDef; }
    // Announces every key of the old and the new style around the switch (and the
    // property "styleDef" around all of it).
    virtual void setStyleDef(const std::shared_ptr<StyleDef>& style);
    // Takes the style without any announcement (stylesheets replaced, styles re-pointed).
    void switchToStyle(const std::shared_ptr<StyleDef>& style);
    // Switches to the stylesheet's style of the current style's name and this element's
    // style type, and the same below; an element whose style the stylesheet lacks keeps it.
    void updateStyleUsingStylesheet(const Stylesheet& stylesheet);
    // The user picked a style: every override is written with the new style's value (so
    // the changes are observed), then the style switches and no override is left.
    virtual void applyNewStyle(const std::shared_ptr<StyleDef>& style);
    // Switches style between the font and text hooks; overrides stay.
    virtual void adaptToStyle(const std::shared_ptr<StyleDef>& style);
    // Every overridden key back to the style's value.
    void revertToStyle();
    // The overrides are written into the shared style (each first rewritten on the
    // element, so undo can bring it back) and dropped.
    void updateStyleFromOverrides();
    // A new user style of the comic's stylesheet (not added) holding the element's
    // resolved value of every listed key of every fragment its class requires; null
    // without a comic or a free name.
    std::shared_ptr<StyleDef> newStyleFromOverrides() const;
    // Drops every override (or the one of the key; a null key: all) that equals the
    // style's value, by writing it again.
    void updateOverrides();
    virtual void updateOverrideForKey(const QString& key);
    virtual void stylesheetUpdated() {}

    // Per-element style values, by style key.
    const platform::ValueMap& styleOverrides() const { return _styleOverrides; }
    bool hasOverrideForKey(QStringView key) const;
    bool hasStyleOverrides() const { return !_styleOverrides.isEmpty(); }

    // The style type of the element's class (its class name, or what the class answers).
    QString styleType() const;
    // Class operations (see ElementClass.h): the element's own name as style type, no
    // required fragments, no changes to a default style.
    static QString classStyleType() { return QString(); }
    static QStringList requiredStyleFragments();
    static void adjustDefaultValuesInStyle(StyleDef&) {}
    // Whether the fill may be switched off.
    virtual bool fillOptional() const { return true; }

    // StyleAccess. Resolution: the override, then the style's value (a "_valid" key
    // answers whether the style has that fragment), then for "isKindOf<Class>" whether
    // the element is of that class (no for a name that is no class); none otherwise.
    QStringList styleFragments() const override { return {}; }
    platform::Value valueForUndefinedKey(QStringView key) const override;
    std::int32_t intValueForKey(QStringView key) const override;
    float floatValueForKey(QStringView key) const override;
    bool boolValueForKey(QStringView key) const override;
    // A font key goes between the font hooks to _setValueForFontKey, a text key between
    // the text hooks to the same setter, any other key to _doSetValue; all of it inside
    // the announcement of the key.
    void setValueForUndefinedKey(const platform::Value& value, QStringView key) override;
    void setIntValue(std::int32_t value, QStringView key) override;
    void setFloatValue(float value, QStringView key) override;
    void setBoolValue(bool value, QStringView key) override;
    // None written to a scalar property writes its zero.
    void setNilValueForKey(QStringView key) override;

    // The fragment-specific setters (balloons and bubbles pass values on to each other);
    // here both store.
    virtual void _setValueForFontKey(const platform::Value& value, QStringView key);
    virtual void _setValueForTextKey(const platform::Value& value, QStringView key);
    // The store: none, or the style's own value, removes the override; anything else is
    // the override. A key without fragment is not stored (WARN).
    void _doSetValue(const platform::Value& value, QStringView key);
    // The text before the first "_"; null when there is none.
    static QString _fragmentNameForKey(QStringView key);
    // Will-change (did-change) of every key of the old and the new style.
    virtual void _notifyStyleWillChange(const std::shared_ptr<StyleDef>& from, const std::shared_ptr<StyleDef>& to);
    virtual void _notifyStyleDidChange(const std::shared_ptr<StyleDef>& from, const std::shared_ptr<StyleDef>& to);

    // --- Pictures held in style values

    // Whether the resolved fill picture (not the texture) is equal to the handle, here or
    // below.
    virtual bool isUsingImage(const ImageHandle& handle) const;
    // The sub-elements' handles in list order, then the resolved fill and texture pictures.
    virtual std::vector<std::shared_ptr<ImageHandle>> imageHandles() const;
    // Rebinds the style's and the overrides' pictures to the comic's picture store, here
    // and below.
    virtual void reconnectImagesFromDodud(Dodud& dodud);
    virtual void elementImageChanged() {}

    // --- Font and text aspects (text-bearing elements answer them; a null key means that
    // the whole style may have changed)

    virtual bool fontFamilyValid() const { return false; }
    virtual bool fontStyleValid() const { return false; }
    virtual bool fontSizeValid() const { return false; }
    virtual bool fontColorValid() const { return false; }
    virtual void fontStyleWillChangeForKey(const QString&) {}
    virtual void fontStyleChangedForKey(const QString&) {}
    virtual platform::Value valueForFontAspect(ZVFontAspect) const { return platform::Value(); }
    virtual void setValueForFontAspect(const platform::Value&, ZVFontAspect) {}
    virtual bool _boolValueForFontAspect(ZVFontAspect) const { return false; }
    virtual void _setBoolValueForFontAspect(bool, ZVFontAspect) {}
    virtual platform::Value selectedFontFamily() const { return valueForFontAspect(ZVFontAspectFamily); }
    virtual platform::Value selectedFontStyle() const { return valueForFontAspect(ZVFontAspectStyle); }
    virtual platform::Value selectedFontSize() const { return valueForFontAspect(ZVFontAspectPointSize); }
    virtual void setSelectedFontFamily(const platform::Value& value) { setValueForFontAspect(value, ZVFontAspectFamily); }
    virtual void setSelectedFontStyle(const platform::Value& value) { setValueForFontAspect(value, ZVFontAspectStyle); }
    virtual void setSelectedFontSize(const platform::Value& value) { setValueForFontAspect(value, ZVFontAspectPointSize); }
    virtual void makeFontBigger() { setValueForFontAspect(platform::Value(1), ZVFontAspectSizeStep); }
    virtual void makeFontSmaller() { setValueForFontAspect(platform::Value(-1), ZVFontAspectSizeStep); }
    virtual void textStyleWillChangeForKey(const QString&) {}
    virtual void textStyleChangedForKey(const QString&) {}
    virtual bool textAlignmentValid() const { return false; }
    virtual int textAlignment() const { return 0; }

    // --- Sub-elements

    // The live list; change it only through the operations below.
    const ElementList& elements() const { return _elements; }
    // The two primitive mutations: they announce "elements", tell the comic (which
    // records undo) and drop the cached styled extent. Inserting an element already in
    // the list does nothing. They set none of the sub-element's links. An index beyond
    // the list is a programming error (std::out_of_range).
    void insertObjectInElementsAtIndex(std::shared_ptr<Element> element, std::size_t index);
    void removeObjectFromElementsAtIndex(std::size_t index);
    virtual void addElement(std::shared_ptr<Element> element, std::size_t index);
    // Appended, so frontmost.
    void addElement(std::shared_ptr<Element> element) { addElement(std::move(element), _elements.size()); }
    // Removes the element found by equality; nothing when it is absent.
    virtual void deleteElement(const std::shared_ptr<Element>& element);
    // Takes the element out of the list and puts it at the index, or at the end when the
    // index is not below the count after taking it out: no announcement, no comic hook.
    void moveElementSilently(const std::shared_ptr<Element>& element, std::size_t index);
    // The same kind of change for the model's upgrade: every occurrence taken out of the
    // list, or the element appended.
    void deleteElementSilently(const std::shared_ptr<Element>& element);
    void addElementSilently(std::shared_ptr<Element> element);
    void deleteElementAtIndex(std::size_t index);
    // In the list (the very object) or, recursively, below any sub-element.
    bool containsElement(const Element& element) const;
    virtual bool canAcceptElement(const Element&) const { return false; }
    virtual bool hasSubElements() const { return !_elements.empty(); }
    // The sub-elements' panels in list order (a panel answers itself); empty when none.
    virtual std::vector<std::shared_ptr<Panel>> panels() const;
    // The first sub-element in list order (the backmost) that contains the point.
    std::shared_ptr<Element> subelementAtPoint(platform::Point point) const;
    // Every sub-element that contains the point, back to front, optionally only those of
    // a class (or derived from it).
    ElementList subelementsAtPoint(platform::Point point, const platform::ClassInfo* ofClass = nullptr) const;

    // --- Hit testing

    // Inside the extent, then inside the outline (or within 5 points of it) in the
    // element's frame; with the clip flag a clipped element must also have the point
    // inside its panel's outline.
    virtual bool containsPoint(platform::Point point, bool withinClipPath) const;
    bool containsPoint(platform::Point point) const { return containsPoint(point, true); }

    // --- Transforms

    // Moves the centre to the point; sub-elements move by the same offset.
    virtual void moveToPoint(platform::Point point, bool withSubElements);
    void moveToPoint(platform::Point point) { moveToPoint(point, true); }
    // The angle becomes `degrees` (absolute); sub-elements turn by the difference about
    // this element's centre.
    virtual void rotateByDegrees(float degrees, bool withSubElements);
    void rotateByDegrees(float degrees) { rotateByDegrees(degrees, true); }
    // Centre and size from the transformed frame (edge midpoints); the angle stays.
    virtual void applyTransform(const ZVAffineTransform& transform, bool toSubElements);
    // With sub-elements here; virtual, as some elements transform alone by default (a
    // panel, whose referencing elements a group or a parent transforms by themselves).
    virtual void applyTransform(const ZVAffineTransform& transform) { applyTransform(transform, true); }
    // With sub-elements (hasSubElements): everything scales about the centre; otherwise
    // just the size.
    virtual void resizeToSize(platform::Size size, bool withSubElements);
    void resizeToSize(platform::Size size) { resizeToSize(size, true); }

    // --- Comparisons (-1, 0, 1 for ascending order)

    // By the z-order index on each element's own page.
    int zIndexCompare(const Element& other) const;
    // By the x (or y) of the centres, as floats.
    int compareCenterX(const Element& other) const;
    int compareCenterY(const Element& other) const;
    // By the x (or y) of the origin of the part of each extent that lies on its page.
    int compareElementVisibleX(const Element& other) const;
    int compareElementVisibleY(const Element& other) const;

    // The union of the extents; the zero rect for an empty list.
    static platform::Rect extentOfElementsInArray(const ElementList& elements);
    // The union of the styled extents (clipped ones cut to their panel's extent),
    // starting from the null rect; the null rect for an empty list.
    static platform::Rect styledExtentOfElementsInArray(const ElementList& elements);

    // --- Change announcements

    // Counted per key: the notifications fire at the first will-change and the last
    // did-change of a model key, only while the element lies on a page; observers of the
    // key hear every pair. A did-change of a model key also drops the main element's
    // cached styled extent, outside transactions.
    void willChangeValueForKey(QStringView key) override;
    void didChangeValueForKey(QStringView key) override;
    void willChange(platform::KeyValueChangeKind kind, const platform::IndexList& indexes, QStringView key) override;
    void didChange(platform::KeyValueChangeKind kind, const platform::IndexList& indexes, QStringView key) override;
    // Posts the name with the element as object and, with a detail, the user information
    // { "details": detail }.
    void postNotificationName(const QString& name, const platform::Value& details);
    void postNotificationName(const QString& name) { postNotificationName(name, platform::Value()); }
    // Never "transactionName"; a key the style answers, one of the class's undoable
    // properties, or a picture key ("fill_imageID", "texture_imageID").
    virtual bool keyIsModelProperty(QStringView key) const;
    // How many changes of the key are open.
    int openChangeCountForKey(QStringView key) const { return _changesNotifications.value(key.toString()); }

    // Class operations: "center", "size" (kept for the process); "angle", "dodud",
    // "locked", "page", "panel", "group", "shouldClip", "styleDef", "transactionLevel",
    // "transactionName" and the geometry properties. A subclass with geometry keys of its
    // own answers both (undoablePropertiesWithGeometry builds the second).
    static const QStringList& geometryProperties();
    static QStringList otherUndoableProperties() { return undoablePropertiesWithGeometry(geometryProperties()); }
    // The fields the inspectors let the user lock: "width", "height", "boundsX", "boundsY".
    static const QStringList& lockableKeyPaths();

    // The document sends it to every user of a style whose value changed (no user info).
    void styleChanged();
    // A value of the element's style changed (the style notification's user info): the
    // main element's styled extent is computed anew.
    virtual void styleChangedWithInfo(const platform::ValueMap& info);

    // --- Undo hooks

    // keyPath:changedFromValue:toValue: — the undo tracking calls it after recording each
    // observed change. Drops the main element's cached styled extent, except for
    // "transactionName" and inside a transaction. Subclasses add their reactions.
    virtual void keyPathChangedFromValue(const QString& keyPath, const platform::Value& oldValue,
                                         const platform::Value& newValue);
    // No for the transaction keys: every step of a transaction is recorded.
    bool canCoalesceChangesForKeyPath(const QString& keyPath) const override;
    virtual bool isLockableKeyPath(const QString& keyPath) const;

    // --- Transactions (a named group of changes that editing wraps a multi-step edit in)

    // The name, then the level one up.
    void beginTransaction(const QString& name);
    // The level one down, then the name of the enclosing transaction (none at the
    // outermost). Without an open transaction nothing happens (WARN).
    void endTransaction();
    std::int32_t transactionLevel() const { return _transactionLevel; }
    // Up: the current name is pushed and transactionWillBegin told it. Not up: the
    // level is taken, transactionDidEnd told the top name and the name popped. Undo
    // replays these steps in reverse, so the hooks run symmetrically.
    void setTransactionLevel(std::int32_t level);
    // Read and written under a lock; null for none.
    QString transactionName() const;
    void setTransactionName(const QString& name);
    bool isInTransaction() const { return _transactionLevel > 0; }
    // DEBUG lines; the end of a kHVElementTransactionExtent transaction drops the cached
    // styled extent.
    virtual void transactionWillBegin(const QString& name);
    virtual void transactionDidEnd(const QString& name);

    // --- Extents

    // The path with the style's stroke applied: width (times the outline count unless
    // compact), join and cap set on the given path in place; the end points appended to
    // a copy where the element has them; the stroke's outline when wider than 1, else
    // the path. The path unchanged when stroking is off.
    std::shared_ptr<ZVBezierPath> strokedPathForPath(std::shared_ptr<ZVBezierPath> path) const;
    // The area the outline and its stroke cover, in page coordinates.
    virtual platform::Rect strokedExtent() const;
    // The stroked extent with the shadow: what the element paints. Cached while the
    // comic's undo tracking is active (the tracked changes drop it).
    virtual platform::Rect styledExtent() const;
    // Marks the cached styled extent invalid (and what drawing keeps of the outline).
    void dirtyCachedStyledExtent()
    {
        _cachedStyledExtent = platform::RectZero;
        ++_revision;
    }
    // Grows with every change of the element (see dirtyCachedStyledExtent); what is
    // derived from the element is valid while it stays the same.
    std::uint64_t revision() const { return _revision; }
    // Drawing writes a few stored fields back without telling anyone (a picture's shown
    // size, the text of a token): each such write that changes a value is counted here,
    // for the whole process, so that a save never takes pages' text written before it.
    static std::uint64_t drawnFieldWrites();
    static void noteDrawnFieldWrite();

    // --- End points (shapes that are lines answer them)

    virtual bool hasEndpoints() const { return false; }
    // The end point shape placed at the line's left (right) end; none here.
    virtual std::shared_ptr<ZVBezierPath> leftEndPointPathOfType(std::int32_t) const { return nullptr; }
    virtual std::shared_ptr<ZVBezierPath> rightEndPointPathOfType(std::int32_t) const { return nullptr; }
    // The shape of the end point table in a unit frame: the line ends at the origin and
    // runs along the x axis. Empty for none and for unknown types.
    static std::shared_ptr<ZVBezierPath> bezierPathForEndpointType(std::int32_t type);

    // --- Drawing
    //
    // Every operation draws into the drawing context's own graphics context (nothing
    // without one) and restores the graphics state it changed. Paths are in the element's
    // unrotated frame, page coordinates.

    // The whole element: opacity and texture as one layer around both aspects.
    virtual void drawWithContext(const DodudDrawingContext& context);
    // What an element layer may keep as a bitmap: clip to the panel, rotation, shadow,
    // extra outlines, fill, stroke, end points.
    virtual void drawCachableAspectsWithContext(const DodudDrawingContext& context);
    // What is drawn anew each time: the texture overlay.
    virtual void drawUncachableAspectsWithContext(const DodudDrawingContext& context);
    // Sets up the style's shadow for what is drawn next; true when one was set up, and
    // the caller then ends it with the same arguments. With a layer context everything
    // until the end is one transparency layer, so overlapping parts cast one shadow.
    bool beginShadowWithContext(const DodudDrawingContext& context, platform::GraphicsContext* layerContext);
    void endShadowWithContext(const DodudDrawingContext& context, platform::GraphicsContext* layerContext);
    // The outer outlines of a multiple-outline stroke, before the fill.
    void strokeOutlines(ZVBezierPath& path, const DodudDrawingContext& context);
    // The style's fill inside the path.
    virtual void fillPath(ZVBezierPath& path, const DodudDrawingContext& context);
    // The style's main stroke (in compact mode the innermost, thinnest line).
    void strokePath(ZVBezierPath& path, const DodudDrawingContext& context);
    // One stroke of a type: solid, dashed or a vector brush.
    void _strokePath(ZVBezierPath& path, float width, std::int32_t type, const platform::Color& color, std::int32_t join,
                     std::int32_t cap, const DodudDrawingContext& context);
    // "stroke_type", 0 read as 1; 1 for every element on the fast path.
    virtual std::int32_t strokeTypeInContext(const DodudDrawingContext& context) const;
    // The end point shapes of an element that has end points (never dashed).
    void drawEndPointsWith(const DodudDrawingContext& context);
    // The texture picture over the styled extent, at least page-sized.
    void composeTextureOverlayWithContext(const DodudDrawingContext& context);
    // "texture_enabled" and a texture picture.
    bool isTextured() const;

    // The brush of a stroke type (201 and above: "Brush%03d.svg" of the resources'
    // "Brushes" folder, type − 200), loaded once per process and shared; null (ERROR)
    // when there is none.
    static std::shared_ptr<ZVVectorBrush> brushForBrushType(std::int32_t type);
    // updatePath:forDashType: the dash of the stroke type (1 solid, 101 10 on 5 off, 102
    // 5 on 5 off); another type below 201 is logged (ERROR) and leaves the dash.
    static void updatePath(ZVBezierPath& path, std::int32_t dashType);

    // Fill steps.
    std::shared_ptr<ZVImage> _fillImage() const;
    // Where a picture of that size goes inside the path by "fill_imageMode".
    platform::Rect _imageFillRectForSize(platform::Size size, const ZVBezierPath& path) const;
    // Mirrors what is drawn next top to bottom within the rect.
    static void _flipContextAroundRect(platform::GraphicsContext& context, const platform::Rect& rect);
    bool _fillPathWithImage(ZVBezierPath& path, const DodudDrawingContext& context);
    void _fillPathWithColorizedImage(ZVBezierPath& path, const DodudDrawingContext& context, std::int32_t blendMode,
                                     double alpha);
    void _fillPathWithColorizedImage(ZVBezierPath& path, const DodudDrawingContext& context);
    void _fillPathWithTintedImage(ZVBezierPath& path, const DodudDrawingContext& context);
    void _fillPathWithLightenColoredImage(ZVBezierPath& path, const DodudDrawingContext& context);
    void _fillPathWithHalftone(ZVBezierPath& path, const DodudDrawingContext& context);

    // The outline drawing uses: outlinePath, built once and kept (with the brush strokes
    // along it) until the element, its style or anything below it changes.
    std::shared_ptr<ZVBezierPath> cachedOutlinePath() const;

    // --- Capabilities and hooks with a fixed answer here

    virtual bool canBeTransparent() const { return true; }
    virtual bool hasEditableShape() const { return false; }
    virtual bool hasComplexShape() const { return false; }
    virtual bool hasUserShape() const { return false; }
    // Drawn as glyph outlines (lettering).
    virtual bool hasGlyphs() const { return false; }
    virtual bool canUseFastPath() const { return hasComplexShape(); }
    virtual bool isMainElement() const { return true; }
    // The element itself (a bubble or tail answers its balloon).
    virtual std::shared_ptr<Element> mainElement() const;
    virtual bool isMultipleFont() const { return false; }
    // Whether any sub-element has such a token.
    virtual bool hasNumberOfPagesToken() const;
    virtual bool hasPageNumberToken() const;
    virtual bool shouldClipInterior() const { return true; }
    virtual bool canBeResized() const { return true; }
    virtual bool canBeRotated() const { return true; }
    virtual bool canBeFlipped() const { return false; }
    virtual bool canPreserveAspectRatio() const { return false; }
    virtual bool isImage() const { return false; }
    // Pictures answer these: whether filters or adjustments change the picture, and
    // whether it falls below the resolution at the size.
    virtual bool isFiltered() const { return false; }
    virtual bool isLessThanDPI(double, platform::Size) const { return false; }
    virtual bool hasFilterParameter() const { return false; }
    virtual bool hasBubbleVariety() const { return false; }
    virtual bool hasBubble() const { return false; }
    virtual bool hasTail() const { return false; }
    virtual bool hasShape() const { return false; }
    virtual bool hasFileInfo() const { return false; }
    virtual bool supportBoundsPropertiesChanges() const { return true; }
    virtual bool containsText(const QString&) const { return false; }
    virtual void replaceText(const QString&, const QString&) {}
    virtual void highlightRange(platform::Range) {}
    virtual void unhighlightRange(platform::Range) {}
    virtual void relayoutText() {}
    // Elements that carry text replace a text that is a key of the table by its value
    // (the comic walks every element); others do nothing.
    virtual void localizeText(const QHash<QString, QString>&) {}
    // Passed down to every sub-element.
    virtual void updateAllTokensForPage(const std::shared_ptr<Page>& page);
    virtual void dodudWillClose();
    virtual void recache();
    // Lets go of what the element derived for drawing (outlines, layouts, decoded
    // pictures); it is made again at the next drawing, which looks the same. Passed down
    // to every sub-element. Exports call it after each page.
    virtual void purge();

protected:
    // Copies of the source's sub-elements, then its comic, page and panel links and its
    // fresh flag (after the sub-elements, so that adding them tells no comic).
    void completeCopy(const Element& source);
    template <class T>
    static std::shared_ptr<T> copyElement(const T& source)
    {
        auto copy = std::make_shared<T>(source);
        copy->completeCopy(source);
        return copy;
    }

    // Element's list followed by the given geometry keys.
    static QStringList undoablePropertiesWithGeometry(const QStringList& geometry);

    std::shared_ptr<Element> selfElement() { return std::static_pointer_cast<Element>(shared_from_this()); }
    std::shared_ptr<const Element> selfElement() const
    {
        return std::static_pointer_cast<const Element>(shared_from_this());
    }

private:
    bool _locked = false;
    float _angle = 0;
    platform::Point _center;
    std::weak_ptr<Dodud> _dodud;
    ElementList _elements;
    std::weak_ptr<Page> _page;
    std::weak_ptr<Panel> _panel;
    bool _shouldClip = false;
    platform::Size _size;
    std::shared_ptr<StyleDef> _styleDef;
    platform::ValueMap _styleOverrides;
    std::shared_ptr<ZVImage> _thumbnail;
    bool _virgin = false;
    std::weak_ptr<GroupElement> _group;
    // Written by styledExtent (a query), so mutable.
    mutable platform::Rect _cachedStyledExtent;
    // Open changes per key; a key is absent while none is open.
    QHash<QString, int> _changesNotifications;
    std::int32_t _transactionLevel = 0;
    QStringList _transactionsNames;
    QString _transactionName;
    mutable std::mutex _transactionNameLock;
    // Counts changes: what drawing keeps is valid for one revision.
    std::uint64_t _revision = 0;
    struct DrawingCache;
    std::unique_ptr<DrawingCache> _drawingCache;   // made with the element

    // The brush's shapes along the path, kept while the path is the cached outline.
    std::vector<std::shared_ptr<ZVBezierPath>> brushStroke(const ZVVectorBrush& brush, const ZVBezierPath& path, float width,
                                                           float startOffset) const;

    void countWillChange(QStringView key);
    void countDidChange(QStringView key);
};
