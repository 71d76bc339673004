// Lettering: fields, coding, the deform outline and its maintenance, geometry, editing,
// fonts and change tracking. The glyph pipeline and drawing are in LetteringDrawing.cpp.

#include <ZVDodudKit/Model/Lettering/Lettering.h>

#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleDefaults.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathHitTesting.h>
#include <ZVGraphicsKit/Brush/ZV3DPathRenderer.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Type/ZVFontAssistant.h>
#include <ZVGraphicsKit/Type/ZVFontPortability.h>

#include <Platform/Core/Coder.h>
#include <Platform/Core/CubicExtrema.h>
#include <Platform/Core/GeometryText.h>
#include <Platform/Core/PointMath.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/FontTraits.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;
using namespace platform::pointmath;

namespace {

// These names serve as archive keys in encodeWithCoder and initWithCoder and as change keys in
// noteChangedKey, so renaming one affects both reading saved documents and marking the caches.
constexpr char16_t TopNodeIsEditedKey[] = u"topNodeIsEdited";
constexpr char16_t BottomNodeIsEditedKey[] = u"bottomNodeIsEdited";
constexpr char16_t PathKey[] = u"path";
constexpr char16_t SkewKey[] = u"skew";
constexpr char16_t SpreadKey[] = u"spread";
constexpr char16_t StaggerKey[] = u"stagger";
constexpr char16_t StringKey[] = u"string";

// Used wherever the style yields no font: for sizing a new lettering, for the default style and in
// font().
constexpr double kFallbackFontSize = 48;
const QString DefaultLetteringFontFamily = QStringLiteral("BadaBoom BB");

// The node indexes of the deform outline.
enum : std::size_t { TopLeft = 0, TopMiddle = 1, TopRight = 2, BottomRight = 3, BottomMiddle = 4, BottomLeft = 5 };
// Nodes run round the closed outline: along the top from left to right, then back along the bottom
// from right to left. DeformPoints uses another order: the four corners from top left round to
// bottom left, then top middle and bottom middle. setPathFromDeformPoints converts between the
// two.
constexpr std::size_t kNodeCount = 6;
// The handle fraction of the middle nodes.
constexpr double kThird = 0.333333;

// Linear interpolation: f = 0 gives from and f = 1 gives to. f is not clamped, so a value outside
// that range extrapolates.
Point towards(Point from, Point to, double f)
{
    return from + (to - from) * f;
}

// Six nodes at finite places: the bending and the node maintenance read nodes 0 to 5.
bool isUsableDeformOutline(const Path& path)
{
    // The count comes first because the callers go on to index nodes by fixed position.
    if (path.nodes().size() != kNodeCount)
        return false;
    // Handles are checked as well as locations, since one non-finite handle would spread into the
    // bounds and from there into centre and size.
    return std::all_of(path.nodes().begin(), path.nodes().end(), [](const std::shared_ptr<PathNode>& n) {
        return n && isFinite(n->location()) && isFinite(n->controlPoint1()) && isFinite(n->controlPoint2());
    });
}

std::shared_ptr<PathNode> nodeOfType(Point location, std::int32_t type)
{
    auto node = PathNode::nodeWithPoint(location);
    node->setType(type);
    return node;
}

}  // namespace

// --- Creation

Lettering::Lettering() = default;

// The base constructor must have the size before the body runs, because resetPathToFrame builds
// the outline from width() and height().
Lettering::Lettering(Size size, std::shared_ptr<StyleDef> style, const QString& string)
    : Element(size, std::move(style)), _string(string)
{
    _glyphPaths.reserve(std::size_t(string.size()));
    resetPathToFrame();
    updateGeometry();
}

Lettering::Lettering(Size size, std::shared_ptr<StyleDef> style)
    : Lettering(size, std::move(style), QStringLiteral("Lettering"))
{
}

// Makes a copy that can be drawn on its own: outline and glyph paths are duplicated and the
// rebuild flags come along with them. The 3D renderer and the text editing flag are not taken from
// the source.
Lettering::Lettering(const Lettering& other)
    : Element(other),
      _string(other._string),
      _spread(other._spread),
      _skew(other._skew),
      _stagger(other._stagger),
      _topNodeIsEdited(other._topNodeIsEdited),
      _bottomNodeIsEdited(other._bottomNodeIsEdited),
      _path(other._path ? platform::copyOf(*other._path) : nullptr)
{
    // Built on the source's thread (the main thread), so that a worker drawing the copy
    // never lays text out; then deep copies, since paths are not shared across threads.
    if (!other._string.isNull() && other._path)
        other._transformedGlyphs();
    // Copies the list and the paths in it; copying the list alone would leave both letterings
    // holding the same path objects.
    auto deep = [](const PathList& paths) {
        PathList copies;
        copies.reserve(paths.size());
        for (const auto& p : paths)
            copies.push_back(platform::copyOf(*p));
        return copies;
    };
    // These caches are read after the source has had its chance to lay out its glyphs above, so
    // the paths, flags, font and ligature setting belong to the same state.
    _glyphPaths = deep(other._glyphPaths);
    _needsGlyphRebuild = other._needsGlyphRebuild;
    _glyphsBounds = other._glyphsBounds;
    _needsGlyphsBoundsRebuild = other._needsGlyphsBoundsRebuild;
    _glyphFont = other._glyphFont;
    _glyphLigatures = other._glyphLigatures;
    // The bent paths are worth copying only while the source's are current. The merged path is
    // derived along with them, so it is taken over only in the same case.
    if (other._cachedPath && !other._needsCachedPathRebuild) {
        _cachedPath = deep(*other._cachedPath);
        // The cache is tied to the copy's own outline, not to the source's, because _path here is
        // a different object.
        _cachedPathSource = _path;
        _needsCachedPathRebuild = false;
        if (other._mergedPath)
            _mergedPath = platform::copyOf(*other._mergedPath);
    }
}

Lettering::~Lettering() = default;

std::shared_ptr<Lettering> Lettering::letteringWithStyleAndText(std::shared_ptr<StyleDef> style, const QString& string)
{
    // The style is read before it is moved into the new object at the end; reversing that would
    // leave nothing to take the font from.
    const platform::Font styleFont = style ? platform::Font::fromValue(style->valueForKey(StyleFontFont)) : platform::Font();
    const float p = float(styleFont.isNull() ? kFallbackFontSize : styleFont.pointSize());
    // Half the point size per character, with a floor of 10: nine characters at 48 points give 0.5
    // * 48 * 9 = 216 wide and 48 high. The floor keeps an empty string from producing a zero
    // width, which resizeToSize could not scale.
    const float width = std::max(0.5f * p * float(string.size()), 10.0f);
    const float height = std::max(p, 10.0f);
    return std::make_shared<Lettering>(Size(width, height), std::move(style), string);
}

// The property table is a local static, built on the first call and shared afterwards. A null
// string is passed out as an empty Value and read back as a null QString, so the two forms match.
const platform::ClassInfo& Lettering::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Lettering, Element>("Lettering")
        .property(
            "string", [](const Lettering& l) { return l.string().isNull() ? Value() : Value(l.string()); },
            [](Lettering& l, const Value& v) { l.setString(v.isNilOrNull() ? QString() : v.toString()); })
        .property("spread", &Lettering::spread, &Lettering::setSpread)
        .property("skew", &Lettering::skew, &Lettering::setSkew)
        .property("stagger", &Lettering::stagger, &Lettering::setStagger)
        .property("topNodeIsEdited", &Lettering::topNodeIsEdited, &Lettering::setTopNodeIsEdited)
        .property("bottomNodeIsEdited", &Lettering::bottomNodeIsEdited, &Lettering::setBottomNodeIsEdited)
        .property("textIsBeingEdited", &Lettering::textIsBeingEdited, &Lettering::setTextIsBeingEdited)
        .property(
            "path", [](const Lettering& l) { return Value(std::const_pointer_cast<Path>(l.path())); },
            [](Lettering& l, const Value& v) {
                // A value that is not a Path is ignored, while a Path with an unusable outline
                // makes setPath throw.
                if (const std::shared_ptr<Path> path = v.objectAs<Path>())
                    l.setPath(*path);
            })
        .property("bold", &Lettering::bold, &Lettering::setBold)
        .property("italic", &Lettering::italic, &Lettering::setItalic)
        .property(
            "selectedFontFamily", [](const Lettering& l) { return l.selectedFontFamily(); },
            [](Lettering& l, const Value& v) { l.setSelectedFontFamily(v); })
        .property(
            "selectedFontStyle", [](const Lettering& l) { return l.selectedFontStyle(); },
            [](Lettering& l, const Value& v) { l.setSelectedFontStyle(v); })
        .property("selectedFontSize", [](const Lettering& l) { return l.selectedFontSize(); }, nullptr)
        .build();
    return info;
}

// --- Class operations

QStringList Lettering::requiredStyleFragments()
{
    return {ZVDodudModel::FragmentComposite, ZVDodudModel::FragmentStroke, ZVDodudModel::FragmentShadow,
            ZVDodudModel::FragmentFill,      ZVDodudModel::FragmentTexture, ZVDodudModel::FragmentFont,
            ZVDodudModel::FragmentLettering, ZVDodudModel::Fragment3D};
}

// Writes the starting look of a lettering into the given style, overwriting whatever those keys
// held before.
void Lettering::adjustDefaultValuesInStyle(StyleDef& style)
{
    using platform::Color;
    style.changeValue(Color::colorWithCalibratedRed(0.3, 0, 0, 1).toValue(), StyleStrokeColor);
    style.changeValue(Color::colorWithCalibratedRed(1, 1, 0.5, 1).toValue(), StyleStrokeOutlineAltColor);
    style.changeValue(Value(1.5f), StyleStrokeWidth);
    style.changeValue(Value(true), StyleStrokeEnabled);
    style.changeValue(Value(3), StyleStrokeOutlineCount);
    style.changeValue(Value(1), StyleStrokeJoinStyle);
    style.changeValue(Value(true), StyleFillEnabled);
    const std::shared_ptr<ZVGradient> gradient = ZVGradient::gradientWithStartingColor(
        Color::colorWithCalibratedRed(1, 1, 0, 1), Color::colorWithCalibratedRed(1, 0, 0, 1));
    gradient->setAngle(90);
    style.changeValue(Value(gradient), StyleFillGradient);

    platform::Font font = platform::FontManager::sharedFontManager().fontWithFamily(
        DefaultLetteringFontFamily, 0, platform::NormalFontWeight, kFallbackFontSize);
    // The preferred family may not be installed, so the user font at the same size takes its place
    // and the style still receives a font.
    if (font.isNull()) {
        ZV_WARN(QStringLiteral("Font: '%1' not available defaulting to system font").arg(DefaultLetteringFontFamily));
        font = zvUserFontOfSize(kFallbackFontSize);
    }
    ZV_DEBUG(QStringLiteral("loaded font: %1").arg(zvDisplayName(font)));
    style.changeValue(font.toValue(), StyleFontFont);
    style.changeValue(Color::colorWithCalibratedWhite(0, 1).toValue(), StyleFontColor);
    style.changeValue(Value(true), StyleLetteringJoined);
}

const QStringList& Lettering::geometryProperties()
{
    // Adds the outline to the inherited geometry keys, because changing it also changes centre and
    // size. The list is built once.
    static const QStringList keys = Element::geometryProperties() + QStringList{QString::fromUtf16(PathKey)};
    return keys;
}

QStringList Lettering::otherUndoableProperties()
{
    // Combines the geometry keys with the lettering's own stored values. Bold, italic and the
    // selected font properties are not listed, as they are derived from the font held in the
    // style.
    return undoablePropertiesWithGeometry(geometryProperties())
           + QStringList{QString::fromUtf16(SkewKey),        QString::fromUtf16(SpreadKey),
                         QString::fromUtf16(StaggerKey),     QString::fromUtf16(StringKey),
                         QString::fromUtf16(TopNodeIsEditedKey), QString::fromUtf16(BottomNodeIsEditedKey)};
}

// --- Coding

void Lettering::encodeWithCoder(platform::Coder& coder) const
{
    Element::encodeWithCoder(coder);
    coder.encodeBool(_topNodeIsEdited, TopNodeIsEditedKey);
    coder.encodeBool(_bottomNodeIsEdited, BottomNodeIsEditedKey);
    coder.encodeObject(Value(std::static_pointer_cast<platform::Object>(_path)), PathKey);
    coder.encodeFloat(_skew, SkewKey);
    coder.encodeFloat(_spread, SpreadKey);
    coder.encodeFloat(_stagger, StaggerKey);
    // A null string is written as an empty Value, which initWithCoder turns back into a null
    // QString; an empty but non-null string is written as a string.
    coder.encodeObject(_string.isNull() ? Value() : Value(_string), StringKey);
}

bool Lettering::initWithCoder(platform::Coder& coder)
{
    // The base must decode first: the outline code below relies on center() and size() when it
    // builds an outline from the frame.
    if (!Element::initWithCoder(coder))
        return false;
    // The two edited flags have to be known before an outline is built, since updateGeometry
    // straightens a middle node whose flag is false. An archive without the key keeps the member's
    // initial value.
    if (coder.containsValueForKey(TopNodeIsEditedKey))
        _topNodeIsEdited = coder.decodeBoolForKey(TopNodeIsEditedKey);
    if (coder.containsValueForKey(BottomNodeIsEditedKey))
        _bottomNodeIsEdited = coder.decodeBoolForKey(BottomNodeIsEditedKey);

    const std::shared_ptr<Path> path = ZVDodudModel::decodeOptionalObject<Path>(coder, PathKey, "deform outline");
    if (path) {
        if (isUsableDeformOutline(*path)) {
            // Centre and size stay as the element decoded them.
            storePath(platform::copyOf(*path));
        } else {
            ZV_WARN(QStringLiteral("Lettering: the deform outline has %1 nodes or unusable points; "
                                   "the frame's outline replaces it")
                        .arg(path->nodes().size()));
            // Uses the centre and size the element has just decoded, so the lettering keeps its
            // place and extent but loses its bend.
            resetPathToFrame();
        }
    } else if (coder.containsValueForKey(u"point0")) {
        // Older documents: the six deform points in page coordinates.
        DeformPoints points;
        // Starting from the infinities lets the first point set all four limits.
        float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (std::size_t i = 0; i < kNodeCount; ++i) {
            points[i] = ZVGraphicsKit::decodeZVPointForKey(coder, QStringLiteral("point%1").arg(i));
            // Checked before the point enters the limits, so a bad coordinate cannot reach centre
            // or size.
            if (!isFinite(points[i]))
                throw platform::DecodingError("a lettering's deform point is not a finite number");
            minX = std::min(minX, float(points[i].x));
            minY = std::min(minY, float(points[i].y));
            maxX = std::max(maxX, float(points[i].x));
            maxY = std::max(maxY, float(points[i].y));
        }
        const float width = maxX - minX, height = maxY - minY;
        const Point c(minX + width / 2, minY + height / 2);
        setCenter(c);
        setSize(Size(width, height));
        // setPathFromDeformPoints expects points relative to the centre and adds center() back, so
        // the centre has to be set first. With x from 100 to 300 the centre is 200: 100 becomes
        // -100 here and returns to 100 in the outline.
        for (Point& p : points)
            p = p - c;
        setPathFromDeformPoints(points);
        updateGeometry();
    } else {
        ZV_WARN(QStringLiteral("Lettering: no deform outline; the frame's outline stands in"));
        resetPathToFrame();
    }

    // These are assigned directly, without change notifications, because the object is still being
    // set up.
    _skew = coder.decodeFloatForKey(SkewKey);
    _spread = coder.decodeFloatForKey(SpreadKey);
    _stagger = coder.decodeFloatForKey(StaggerKey);
    const Value string = coder.decodeObjectForKey(StringKey);
    // A missing or null text is accepted and becomes a null string; a value of another type
    // rejects the document.
    if (!string.isNilOrNull() && !string.isString())
        throw platform::DecodingError("a lettering's text is not a string");
    _string = string.isNilOrNull() ? QString() : string.toString();

    // Glyphs and their bounds depend on the text that has just been read, so both are flagged for
    // building on demand.
    _glyphPaths.clear();
    _glyphPaths.reserve(std::size_t(_string.size()));
    _needsGlyphRebuild = true;
    _needsGlyphsBoundsRebuild = true;
    return true;
}

QString Lettering::description() const
{
    return QStringLiteral("class: %1 address: <%2> rc: %3 center: %4 size: %5 string: %6")
        .arg(className(), QStringLiteral("0x%1").arg(quintptr(this), 0, 16), QString::number(weak_from_this().use_count()),
             platform::NSStringFromPoint(center()), platform::NSStringFromSize(size()), _string);
}

// --- Text

void Lettering::setString(const QString& string)
{
    // Replaces the text and leaves the frame as it is, so the new text is fitted to the old
    // outline. changeString is the variant that adapts the width.
    changeValueForKey(StringKey, [&] { _string = string; });
}

void Lettering::localizeText(const QHash<QString, QString>& table)
{
    // The whole text is the lookup key, not single words. An identical translation is skipped, so
    // no change is reported for it.
    const auto it = table.constFind(_string);
    if (it != table.cend() && *it != _string)
        setString(*it);
}

// Replaces the text and scales the width with the number of characters, keeping the height. At 200
// wide with 10 characters each has 20, so a text of 4 characters gives a width of 80.
void Lettering::changeString(const QString& string)
{
    // An empty text would lead to a width of 0, a flat outline whose shape later resizing could
    // not keep, so the old text stays.
    if (string.isEmpty()) {
        ZV_WARN(QStringLiteral("trying to set an empty string: %1").arg(string));
        return;
    }
    // The width per character. A lettering without text has none to go by: the width
    // a new lettering gives a character of its font (half the point size) stands in.
    const float per = _string.isEmpty() ? float(0.5 * font().pointSize()) : float(width() / double(_string.size()));
    setString(string);
    resizeToSize(Size(float(double(string.size()) * per), height()));
}

// Besides the property change, the element notifications bracket the switch, with the property
// name as details, so listeners to either mechanism hear of it.
void Lettering::setTextIsBeingEdited(bool edited)
{
    const Value details(QStringLiteral("textIsBeingEdited"));
    postNotificationName(ElementWillChangeNotification, details);
    changeValueForKey(u"textIsBeingEdited", [&] { _textIsBeingEdited = edited; });
    postNotificationName(ElementChangedNotification, details);
}

// Like skew and stagger, spread marks the glyph bounds in noteChangedKey but not the glyph shapes,
// which depend on text, font and ligatures.
void Lettering::setSpread(float spread)
{
    changeValueForKey(SpreadKey, [&] { _spread = spread; });
}

void Lettering::setSkew(float skew)
{
    changeValueForKey(SkewKey, [&] { _skew = skew; });
}

void Lettering::setStagger(float stagger)
{
    changeValueForKey(StaggerKey, [&] { _stagger = stagger; });
}

// --- The deform outline

void Lettering::storePath(std::shared_ptr<Path> path)
{
    // Swaps the pointer and reports nothing, so callers outside decoding wrap it in
    // changeValueForKey. Whoever still holds the previous outline keeps it unaltered.
    _path = std::move(path);
}

void Lettering::setPath(const Path& path)
{
    // Validation and copying both come before the change is announced, so a rejected outline
    // leaves the lettering untouched. The caller keeps ownership of its own path. Centre and size
    // are not adjusted here; replacePath and applyTransform call updateGeometry for that.
    if (!isUsableDeformOutline(path))
        throw std::invalid_argument("a lettering's deform outline needs six nodes at finite places");
    std::shared_ptr<Path> copy = platform::copyOf(path);
    changeValueForKey(PathKey, [&] { storePath(std::move(copy)); });
}

void Lettering::replacePath(const Path& path)
{
    willChangeValueForKey(PathKey);
    // Groups the new outline with the centre and size changes that follow from it.
    // transactionDidEnd recognises the name and marks the cached path once more.
    beginTransaction(kHVLetteringTransactionPath);
    setPath(path);
    updateGeometry();
    endTransaction();
    didChangeValueForKey(PathKey);
}

// Returns a separate copy for editing, in which the four corner nodes are plain corners and the
// two middle nodes keep their type. Changes to it take effect only when handed back, for instance
// through replacePath. Null when there is no outline.
std::shared_ptr<Path> Lettering::editingPath() const
{
    if (!_path)
        return nullptr;
    std::shared_ptr<Path> editing = platform::copyOf(*_path);
    for (std::size_t i = 0; i < editing->nodes().size(); ++i)
        if (i != TopMiddle && i != BottomMiddle)
            editing->nodes()[i]->setType(PathNode::Corner);
    return editing;
}

// The flag alone moves nothing. While it is false, the next updateGeometry puts the top middle
// node back on the straight line between its corners.
void Lettering::setTopNodeIsEdited(bool edited)
{
    changeValueForKey(TopNodeIsEditedKey, [&] { _topNodeIsEdited = edited; });
}

void Lettering::setBottomNodeIsEdited(bool edited)
{
    changeValueForKey(BottomNodeIsEditedKey, [&] { _bottomNodeIsEdited = edited; });
}

// Maps a point of the frame into the bent shape. Height picks a left and a right end on the sides,
// a cubic curve is laid between them, and the horizontal position is evaluated on that curve. Here
// p holds the corners from top left round to bottom left, then the top and bottom middle points.
Point Lettering::_deformPoint(Point point, const Rect& frame, const DeformPoints& p, Point* tangent)
{
    // Fractions of the frame, 0 to 1 for points inside it. The frame needs a width and a height
    // other than zero.
    const float u = float((point.x - frame.minX()) / frame.width());
    const float v = float((point.y - frame.minY()) / frame.height());
    const Point left = towards(p[0], p[3], v);
    const Point right = towards(p[1], p[2], v);
    // How far each middle point leaves its chord; the edges between the top and the
    // bottom take the deviations in proportion.
    const Point dT = p[4] - midpoint(p[0], p[1]);
    const Point dB = p[5] - midpoint(p[3], p[2]);
    const Point d = towards(dT, dB, v);
    // Both handles are shifted by the full deviation, which moves the curve's centre by three
    // quarters of it. For a top edge from (0,0) to (100,0) with its middle point at (50,-20), the
    // handles are (30,-20) and (70,-20), and u = 0.5 gives (50,-15).
    const Point q1 = towards(left, right, 0.3) + d, q2 = towards(left, right, 0.7) + d;
    // A third of the derivative, from the control points as they are (a straight cubic
    // keeps its 0.3 and 0.7 handles).
    if (tangent) {
        // The weights are those of a cubic's derivative without the factor 3. On a straight edge
        // 100 long, u = 0.5 gives 30 * 0.25 + 40 * 0.5 + 30 * 0.25 = 35.
        const double w = 1.0 - u;
        *tangent = (q1 - left) * (w * w) + (q2 - q1) * (2 * w * u) + (right - q2) * (double(u) * u);
    }
    return cubicPoint(left, q1, q2, right, u);
}

// Builds the six-node outline from points given relative to the centre. The middle nodes are
// sampled from the same mapping that bends points, so they lie on the curve it describes.
void Lettering::setPathFromDeformPoints(const DeformPoints& points)
{
    // Any frame would do, because the mapping uses fractions alone; 100 by 100 makes 50 the
    // middle.
    const Rect frame(0, 0, 100, 100);
    Point t;
    const Point top = _deformPoint(Point(50, 0), frame, points, &t);
    auto topNode = PathNode::nodeWithPoint(top);
    // Splitting a cubic at its middle leaves handles of half this tangent. On the straight 100
    // edge t is 35, so the handles sit at 50 - 17.5 = 32.5 and 50 + 17.5 = 67.5.
    topNode->setControlPoint1(top - t * 0.5);
    topNode->setControlPoint2(top + t * 0.5);
    topNode->setColinear(true);
    topNode->setType(PathNode::FullCurve);

    // The path runs from right to left along the bottom.
    const Point bottom = _deformPoint(Point(50, 100), frame, points, &t);
    auto bottomNode = PathNode::nodeWithPoint(bottom);
    bottomNode->setControlPoint1(bottom + t * 0.5);
    bottomNode->setControlPoint2(bottom - t * 0.5);
    bottomNode->setColinear(true);
    bottomNode->setType(PathNode::FullCurve);

    auto path = std::make_shared<Path>();
    // The insertion order must match the node index constants. Corners curve only on the side
    // facing a middle node, which leaves the left and right edges straight.
    path->addNode(nodeOfType(points[0], PathNode::SemiCurveOut));
    path->addNode(topNode);
    path->addNode(nodeOfType(points[1], PathNode::SemiCurveIn));
    path->addNode(nodeOfType(points[2], PathNode::SemiCurveOut));
    path->addNode(bottomNode);
    path->addNode(nodeOfType(points[3], PathNode::SemiCurveIn));
    path->setClosed(true);
    // The points are relative to the centre until here, while the stored outline shares the
    // coordinates of center().
    path->offsetByDelta(center());
    changeValueForKey(PathKey, [&] { storePath(std::move(path)); });
    // Sets the corner handles and straightens middle nodes not marked as edited, so a sampled bend
    // lasts only where the flag is set.
    updateGeometry();
}

// Builds an unbent outline round the current centre. A 200 by 48 frame gives corners from
// (-100,-24) to (100,24), with the middle points at (0,-24) and (0,24). The edited flags stay as
// they are.
void Lettering::resetPathToFrame()
{
    const double w = width(), h = height();
    const Point c(w / 2, h / 2);
    DeformPoints points = {Point(0, 0), Point(w, 0), Point(w, h), Point(0, h), Point(w / 2, 0), Point(w / 2, h)};
    for (Point& p : points)
        p = p - c;
    setPathFromDeformPoints(points);
}

// Restores the rules between the nodes after an outline change, then derives centre and size from
// the result. It works on a copy and stores that as one change; without a usable outline it does
// nothing.
void Lettering::updateGeometry()
{
    if (!_path || !isUsableDeformOutline(*_path))
        return;
    std::shared_ptr<Path> maintained = platform::copyOf(*_path);
    const Path::NodeList& n = maintained->nodes();
    // Reads the location at the time of the call, so the code below sees nodes already moved in
    // this pass.
    auto at = [&](std::size_t i) { return n[i]->location(); };
    if (!_topNodeIsEdited) {
        // An unedited middle node follows its corners. With corners at x = 0 and 90 it goes to 45,
        // with handles at about 30 and 60.
        const Point m = midpoint(at(TopLeft), at(TopRight));
        n[TopMiddle]->setLocation(m);
        n[TopMiddle]->setControlPoint1(towards(m, at(TopLeft), kThird));
        n[TopMiddle]->setControlPoint2(towards(m, at(TopRight), kThird));
    }
    if (!_bottomNodeIsEdited) {
        const Point m = midpoint(at(BottomLeft), at(BottomRight));
        n[BottomMiddle]->setLocation(m);
        // The handles are swapped compared with the top because the path runs from right to left
        // here: controlPoint2 leads on to the left corner.
        n[BottomMiddle]->setControlPoint2(towards(m, at(BottomLeft), kThird));
        n[BottomMiddle]->setControlPoint1(towards(m, at(BottomRight), kThird));
    }
    // Must follow the middle nodes, whose handles it reads. Each corner handle is set halfway to
    // the neighbouring one, so 0 and 30 give 15. This happens for edited middle nodes too,
    // overriding whatever these corner handles held.
    n[TopLeft]->setControlPoint2(midpoint(at(TopLeft), n[TopMiddle]->controlPoint1()));
    n[TopRight]->setControlPoint1(midpoint(at(TopRight), n[TopMiddle]->controlPoint2()));
    n[BottomLeft]->setControlPoint1(midpoint(at(BottomLeft), n[BottomMiddle]->controlPoint2()));
    n[BottomRight]->setControlPoint2(midpoint(at(BottomRight), n[BottomMiddle]->controlPoint1()));
    changeValueForKey(PathKey, [&] { storePath(std::move(maintained)); });

    // The outline decides, and centre and size follow it. The comparisons avoid reporting changes
    // when nothing moved.
    const Rect bounds = _path->bounds();
    const Point c = ZVCenterOfRect(bounds);
    if (!(c == center()))
        setCenter(c);
    if (!(bounds.size == size()))
        setSize(bounds.size);
}

std::shared_ptr<ZVBezierPath> Lettering::outlinePath() const
{
    if (!_path)
        return Element::outlinePath();
    // A copy, so the caller may alter the result without touching the outline's own Bezier path.
    return platform::copyOf(*_path->bezierPath());
}

// A cubic stays within the hull of its control points, so this rectangle encloses the curve,
// though it can be larger than the curve needs. The argument is ignored.
std::shared_ptr<ZVBezierPath> Lettering::outlinePathSimple(bool) const
{
    if (!_path)
        return Element::outlinePathSimple(true);
    return ZVBezierPath::bezierPathWithRect(_path->controlPointBounds());
}

bool Lettering::containsPoint(Point point, bool withinClipPath) const
{
    // A cheap rejection by extent before the exact tests on the curve.
    if (!_path || !extent().contains(point))
        return false;
    const Point inFrame = convertPointToElement(point);
    const std::shared_ptr<const ZVBezierPath> outline = _path->bezierPath();
    // A point just outside the filled area still counts when it hits the outline's stroke, which
    // keeps thin shapes selectable.
    if (!outline->containsPoint(inFrame) && !ZVGraphicsKit::isStrokeHitByPoint(*outline, inFrame))
        return false;
    if (!withinClipPath || !isClipped())
        return true;
    const std::shared_ptr<Panel> clip = panel();
    const std::shared_ptr<ZVBezierPath> clipOutline = clip->outlinePath();
    // The original point is converted anew, because the panel has its own coordinates and inFrame
    // is valid for this element alone.
    return clipOutline && clipOutline->containsPoint(clip->convertPointToElement(point));
}

// --- Transforms

void Lettering::applyTransform(const ZVAffineTransform& transform, bool)
{
    if (!_path)
        return;
    // Transforms a copy, so that if setPath rejects non-finite results the stored outline is
    // unchanged. Centre and size are not transformed themselves; updateGeometry reads them from
    // the new bounds.
    std::shared_ptr<Path> transformed = platform::copyOf(*_path);
    transformed->applyTransform(transform);
    willChangeValueForKey(PathKey);
    setPath(*transformed);
    updateGeometry();
    didChangeValueForKey(PathKey);
}

void Lettering::resizeToSize(Size size, bool withSubElements)
{
    // No scale leads from a flat outline to a size: it is built anew in the new frame
    // (a flat outline has no shape to keep), instead of going to infinite coordinates.
    if (width() == 0 || height() == 0) {
        setSize(size);
        resetPathToFrame();
        return;
    }
    // Scaling about the centre keeps the lettering in place. Going from 200 by 50 to 300 by 50
    // gives factors of 1.5 and 1, so the bend stretches with the frame.
    const float sx = float(size.width / width());
    const float sy = float(size.height / height());
    applyTransform(ZVAffineTransform::transformToScaleXBy(sx, sy, center()), withSubElements);
}

void Lettering::moveToPoint(Point point, bool withSubElements)
{
    ZVAffineTransform translation;
    // The offset is the distance from the present centre to the target. The centre itself moves
    // only through the outline's new bounds, so without an outline nothing happens.
    translation.translateXBy(point.x - center().x, point.y - center().y);
    applyTransform(translation, withSubElements);
}

// --- The font

platform::Font Lettering::font() const
{
    const platform::Font font = platform::Font::fromValue(valueForKey(StyleFontFont));
    // Callers need not handle a style without a font, as the user font is returned instead.
    return font.isNull() ? zvUserFontOfSize(kFallbackFontSize) : font;
}

void Lettering::changeFont(const platform::Font& font)
{
    setValueForKey(font.toValue(), StyleFontFont);
}

// Announces the properties computed from the font. fontStyleChangedForKey closes them in reverse
// order, so the pairs nest; a new font-derived property belongs in both.
void Lettering::fontStyleWillChangeForKey(const QString&)
{
    willChangeValueForKey(u"italic");
    willChangeValueForKey(u"bold");
    willChangeValueForKey(u"selectedFontStyle");
    willChangeValueForKey(u"selectedFontFamily");
    willChangeValueForKey(u"selectedFontSize");
}

void Lettering::fontStyleChangedForKey(const QString&)
{
    didChangeValueForKey(u"selectedFontSize");
    didChangeValueForKey(u"selectedFontFamily");
    didChangeValueForKey(u"selectedFontStyle");
    didChangeValueForKey(u"bold");
    didChangeValueForKey(u"italic");
    // Another font alters the letter shapes, their bounds and the bent result, so all three caches
    // are marked.
    markGlyphsForRebuild();
    markGlyphsBoundsForRebuild();
    markCachedPathForRebuild();
}

Value Lettering::selectedFontFamily() const
{
    return Value(font().familyName());
}

Value Lettering::selectedFontStyle() const
{
    return Value(ZVFontAssistant::sharedFontAssistant()->localizedStyleNameOfFont(font()));
}

void Lettering::setSelectedFontFamily(const Value& family)
{
    // A new family may lack the old traits, so bold and italic are announced round the change as
    // well.
    willChangeValueForKey(u"italic");
    willChangeValueForKey(u"bold");
    changeFont(platform::FontManager::sharedFontManager().convertFontToFamily(font(), family.toString()));
    didChangeValueForKey(u"bold");
    didChangeValueForKey(u"italic");
}

void Lettering::setSelectedFontStyle(const Value& style)
{
    willChangeValueForKey(u"italic");
    willChangeValueForKey(u"bold");
    const platform::Font current = font();
    // Translates the shown style name into a face name within the current family. If none is found
    // the font stays, but the announcements are still closed.
    const QString face = ZVFontAssistant::sharedFontAssistant()->faceOfFontWithFamily(current.familyName(), style.toString());
    if (!face.isEmpty())
        changeFont(platform::FontManager::sharedFontManager().convertFontToFace(current, face));
    didChangeValueForKey(u"bold");
    didChangeValueForKey(u"italic");
}

bool Lettering::bold() const
{
    return ZVFontAssistant::sharedFontAssistant()->isBold(font());
}

void Lettering::setBold(bool bold)
{
    willChangeValueForKey(u"selectedFontStyle");
    const std::shared_ptr<ZVFontAssistant> assistant = ZVFontAssistant::sharedFontAssistant();
    // Works on the trait alone, starting from the current font. The style name follows from the
    // font, hence the notification pair round it.
    changeFont(bold ? assistant->convertFontToHaveTrait(font(), platform::BoldFontMask)
                    : assistant->convertFontToNotHaveTrait(font(), platform::BoldFontMask));
    didChangeValueForKey(u"selectedFontStyle");
}

bool Lettering::italic() const
{
    return ZVFontAssistant::sharedFontAssistant()->isItalic(font());
}

void Lettering::setItalic(bool italic)
{
    willChangeValueForKey(u"selectedFontStyle");
    const std::shared_ptr<ZVFontAssistant> assistant = ZVFontAssistant::sharedFontAssistant();
    changeFont(italic ? assistant->convertFontToHaveTrait(font(), platform::ItalicFontMask)
                      : assistant->convertFontToNotHaveTrait(font(), platform::ItalicFontMask));
    didChangeValueForKey(u"selectedFontStyle");
}

// The font changes by delta points, but the frame changes by a tenth according to the sign alone:
// 200 by 50 becomes 220 by 55 for a delta of 1 or of 5.
void Lettering::_changeFontSizeByDelta(int delta)
{
    const platform::Font current = font();
    const platform::Font f = platform::FontManager::sharedFontManager().convertFontToSize(current, current.pointSize() + delta);
    const double s = delta > 0 ? 1 : -1;
    const double factor = 0.1f;
    resizeToSize(Size(width() + s * factor * width(), height() + s * factor * height()));
    changeFont(f);
    markGlyphsForRebuild();
    markGlyphsBoundsForRebuild();
    markCachedPathForRebuild();
}

// --- Change tracking

void Lettering::markGlyphsForRebuild()
{
    // The 3D path is derived from the lettering's shape, so this and the two methods below drop it
    // together with their own flag.
    _needsGlyphRebuild = true;
    drop3DPath();
}

void Lettering::markGlyphsBoundsForRebuild()
{
    _needsGlyphsBoundsRebuild = true;
    drop3DPath();
}

void Lettering::markCachedPathForRebuild()
{
    _needsCachedPathRebuild = true;
    drop3DPath();
}

void Lettering::drop3DPath() const
{
    // Without a renderer there is no 3D path to discard.
    if (!_threeDRenderer)
        return;
    _threeDRenderer->setPath(nullptr);
    _threeDRenderer->invalidate();
}

// Decides which cache a changed key affects. Text, font and ligatures touch the glyphs, frame and
// outline the bent paths, and skew, spread and stagger the glyph bounds. A new property that
// influences the drawing needs an entry here.
void Lettering::noteChangedKey(QStringView key)
{
    // The ligature setting comes from "lettering_joined": the glyphs depend on it too.
    if (key == StringKey || key == StyleFontFont || key == StyleLetteringJoined)
        markGlyphsForRebuild();
    else if (key == u"size" || key == PathKey)
        markCachedPathForRebuild();
    else if (key == SkewKey || key == SpreadKey || key == StaggerKey)
        markGlyphsBoundsForRebuild();
    // Separate from the chain above, and matched by prefix: stroke settings leave the glyph caches
    // valid but make the 3D path stale.
    if (key.startsWith(u"stroke"))
        drop3DPath();
}

void Lettering::keyPathChangedFromValue(const QString& keyPath, const Value& oldValue, const Value& newValue)
{
    if (keyPath == u"styleDef") {
        const std::shared_ptr<StyleDef> old = oldValue.objectAs<StyleDef>();
        const Value oldFont = old ? old->valueForKey(StyleFontFont) : Value();
        // The style has already been replaced, so valueForKey gives the new font to compare with
        // the old one. A missing old style counts as having no font.
        if (!(oldFont == valueForKey(StyleFontFont)))
            markGlyphsForRebuild();
    } else {
        noteChangedKey(keyPath);
    }
    Element::keyPathChangedFromValue(keyPath, oldValue, newValue);
}

void Lettering::didChangeValueForKey(QStringView key)
{
    // The same reactions as the undo tracking's hook, so that the caches follow every
    // change, whether or not the tracking observes it.
    noteChangedKey(key);
    // The caches are marked first, so anything the base call sets off already finds them flagged.
    Element::didChangeValueForKey(key);
}

// Handles edits inside the current style, whose key arrives in the info map; replacement of the
// whole style goes through keyPathChangedFromValue.
void Lettering::styleChangedWithInfo(const platform::ValueMap& info)
{
    const QString keyPath = info.value(QStringLiteral("keyPath")).toString();
    if (keyPath == StyleFontFont || keyPath == StyleLetteringJoined)
        markGlyphsForRebuild();
    if (keyPath.startsWith(u"stroke"))
        drop3DPath();
    Element::styleChangedWithInfo(info);
}

void Lettering::transactionDidEnd(const QString& name)
{
    if (name == kHVLetteringTransactionPath)
        markCachedPathForRebuild();
    Element::transactionDidEnd(name);
}
