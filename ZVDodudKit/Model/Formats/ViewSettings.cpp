/*
 * Keeps the view state of a document (zoom, grid, panes, ruler guides and free-form extra values)
 * and moves it to and from a coder. Decoding assigns the fields directly and repairs or defaults
 * some of what it reads, while the setters and the indexed guide methods make their assignment
 * inside a change call that names the property, so that the change is reported under that key. The
 * property table in staticClassInfo decides how subscript access is routed: a key registered there
 * reaches its accessor, another key lands in _otherProperties, which is saved with the rest.
 */
#include <ZVDodudKit/Model/Formats/ViewSettings.h>

#include <Platform/Core/Coder.h>

#include <cmath>

using platform::Value;
using platform::ValueList;
using platform::ValueMap;

namespace {

// The document keys (the panes are stored under names of their own).
const QString ZoomLevelKey = QStringLiteral("zoomLevel");
const QString ShowAlignmentGuidesKey = QStringLiteral("showAlignmentGuides");
const QString MajorGridSpacingKey = QStringLiteral("majorGridSpacing");
const QString MinorGridStepsKey = QStringLiteral("minorGridSteps");
// Read but not written by this class: initWithCoder turns it into a major spacing and a step
// count, and encodeWithCoder stores those two instead.
const QString GridIntervalKey = QStringLiteral("gridInterval");   // older documents
const QString ShowGridKey = QStringLiteral("showGrid");
const QString SnapToGridKey = QStringLiteral("snapToGrid");
const QString ShowLayoutsAndPhotosKey = QStringLiteral("showLayoutsAndPhotos");
const QString ShowPagesAndStylesKey = QStringLiteral("showPagesAndStyles");
const QString ShowElementsWellKey = QStringLiteral("showElementsWell");
const QString HorizontalGuidesKey = QStringLiteral("horizontalGuides");
const QString VerticalGuidesKey = QStringLiteral("verticalGuides");
const QString ManualGuidesLockedKey = QStringLiteral("manualGuidesLocked");
const QString TwoPagesPerRowModeKey = QStringLiteral("twoPagesPerRowMode");
const QString DodudVisibleKey = QStringLiteral("dodudVisible");
const QString ScriptVisibleKey = QStringLiteral("scriptVisible");
const QString ScriptVerticalLayoutKey = QStringLiteral("scriptVerticalLayout");
const QString OtherPropertiesKey = QStringLiteral("otherProperties");

// Guide positions are numbers; anything else in a stored list is left out.
ValueList decodeGuides(platform::Coder& coder, const QString& key)
{
    // Dropping an entry closes the gap, so a stored list of 10, "x", 30 becomes 10, 30 and the
    // last guide moves from index 2 to index 1.
    ValueList guides;
    const Value stored = coder.decodeObjectForKey(key);   // outlives the loop over its list
    for (const Value& guide : stored.toList())
        if (guide.isNumber())
            guides.append(guide);
    return guides;
}

// For flags whose missing key must not read as a plain false. The three callers pass true, so
// panes that a document says nothing about start out visible.
bool decodeBoolForKey(platform::Coder& coder, const QString& key, bool absent)
{
    return coder.containsValueForKey(key) ? coder.decodeBoolForKey(key) : absent;
}

}  // namespace

// Builds the table once, on the first call, and returns the same object from then on. The names
// here are the property names, which differ from the document keys for the panes:
// "elementsWellShown" is built in, while "showElementsWell" is only a storage key. The dependency
// on sglEnabled is needed because setShowAlignmentGuides reports its change under that key alone.
const platform::ClassInfo& ViewSettings::staticClassInfo()
{
    // Every built-in key, "showAlignmentGuides" included (it reads and writes sglEnabled).
    static const platform::ClassInfo info = platform::ClassBuilder<ViewSettings, platform::Object>("ViewSettings")
        .property("zoomLevel", &ViewSettings::zoomLevel, &ViewSettings::setZoomLevel)
        .property("showAlignmentGuides", &ViewSettings::showAlignmentGuides, &ViewSettings::setShowAlignmentGuides)
        .property("snapToGrid", &ViewSettings::snapToGrid, &ViewSettings::setSnapToGrid)
        .property("showGrid", &ViewSettings::showGrid, &ViewSettings::setShowGrid)
        .property("majorGridSpacing", &ViewSettings::majorGridSpacing, &ViewSettings::setMajorGridSpacing)
        .property("minorGridSteps", &ViewSettings::minorGridSteps, &ViewSettings::setMinorGridSteps)
        .property("layoutsAndPhotosShown", &ViewSettings::layoutsAndPhotosShown, &ViewSettings::setLayoutsAndPhotosShown)
        .property("pagesAndStylesShown", &ViewSettings::pagesAndStylesShown, &ViewSettings::setPagesAndStylesShown)
        .property("elementsWellShown", &ViewSettings::elementsWellShown, &ViewSettings::setElementsWellShown)
        .property("scriptVerticalLayout", &ViewSettings::scriptVerticalLayout, &ViewSettings::setScriptVerticalLayout)
        .property("scriptVisible", &ViewSettings::scriptVisible, &ViewSettings::setScriptVisible)
        .property("dodudVisible", &ViewSettings::dodudVisible, &ViewSettings::setDodudVisible)
        .property("sglEnabled", &ViewSettings::sglEnabled, &ViewSettings::setSglEnabled)
        .property("horizontalGuides", &ViewSettings::horizontalGuides, &ViewSettings::setHorizontalGuides)
        .property("verticalGuides", &ViewSettings::verticalGuides, &ViewSettings::setVerticalGuides)
        .property("manualGuidesLocked", &ViewSettings::manualGuidesLocked, &ViewSettings::setManualGuidesLocked)
        .property("twoPagesPerRowMode", &ViewSettings::twoPagesPerRowMode, &ViewSettings::setTwoPagesPerRowMode)
        .property("otherProperties", &ViewSettings::otherProperties, &ViewSettings::setOtherProperties)
        .dependentKeys("showAlignmentGuides", {"sglEnabled"})
        .build();
    return info;
}

// ---- Coding

void ViewSettings::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeFloat(_zoomLevel, ZoomLevelKey);
    // The flag is stored under the alignment guides key, not under its property name;
    // initWithCoder reads it back from the same key, so the two must change together.
    coder.encodeBool(_sglEnabled, ShowAlignmentGuidesKey);
    coder.encodeFloat(_majorGridSpacing, MajorGridSpacingKey);
    coder.encodeInt(_minorGridSteps, MinorGridStepsKey);
    coder.encodeBool(_showGrid, ShowGridKey);
    coder.encodeBool(_snapToGrid, SnapToGridKey);
    coder.encodeBool(_layoutsAndPhotosShown, ShowLayoutsAndPhotosKey);
    coder.encodeBool(_pagesAndStylesShown, ShowPagesAndStylesKey);
    coder.encodeBool(_elementsWellShown, ShowElementsWellKey);
    // Written even when the list is empty, because initWithCoder takes the presence of this key as
    // the sign that the vertical guides and the lock can be read too.
    coder.encodeObject(Value(_horizontalGuides), HorizontalGuidesKey);
    coder.encodeObject(Value(_verticalGuides), VerticalGuidesKey);
    coder.encodeBool(_manualGuidesLocked, ManualGuidesLockedKey);
    coder.encodeBool(_twoPagesPerRowMode, TwoPagesPerRowModeKey);
    coder.encodeBool(_dodudVisible, DodudVisibleKey);
    coder.encodeBool(_scriptVisible, ScriptVisibleKey);
    coder.encodeBool(_scriptVerticalLayout, ScriptVerticalLayoutKey);
    // Custom values travel as one map under a single key, so a custom name cannot collide with the
    // document keys above.
    coder.encodeObject(Value(_otherProperties), OtherPropertiesKey);
}

// Fills the fields directly, without change reports. Missing keys do not make it fail: it returns
// true in every case, and the zoom, the grid and the pane flags have fallbacks of their own.
bool ViewSettings::initWithCoder(platform::Coder& coder)
{
    // A missing zoom means actual size, 1.0; a stored one is taken as it is.
    _zoomLevel = coder.containsValueForKey(ZoomLevelKey) ? coder.decodeFloatForKey(ZoomLevelKey) : 1.0f;
    _sglEnabled = coder.decodeBoolForKey(ShowAlignmentGuidesKey);
    // The older key wins when it is present, even beside the newer ones. It held the distance
    // between the fine lines, so four of them make one major cell: an interval of 18 gives a major
    // spacing of 72 in 4 steps, and 72 / 4 is 18 again.
    if (coder.containsValueForKey(GridIntervalKey)) {
        _majorGridSpacing = float(4 * coder.decodeIntForKey(GridIntervalKey));
        _minorGridSteps = 4;
    } else {
        _majorGridSpacing = coder.decodeFloatForKey(MajorGridSpacingKey);
        _minorGridSteps = coder.decodeIntForKey(MinorGridStepsKey);
    }
    // Settings stored without a grid (or with a zero one) would make the snapping
    // interval and the grid drawing divide by zero.
    if (!(std::isfinite(_majorGridSpacing) && _majorGridSpacing > 0))
        _majorGridSpacing = DefaultMajorGridSpacing;
    // Matters for the newer keys only, since the older branch has already set 4 steps. An older
    // interval of 0 therefore ends with the default spacing but keeps its 4 steps.
    if (_minorGridSteps <= 0)
        _minorGridSteps = DefaultMinorGridSteps;
    _showGrid = coder.decodeBoolForKey(ShowGridKey);
    _snapToGrid = coder.decodeBoolForKey(SnapToGridKey);
    _layoutsAndPhotosShown = coder.decodeBoolForKey(ShowLayoutsAndPhotosKey);
    _pagesAndStylesShown = coder.decodeBoolForKey(ShowPagesAndStylesKey);
    _elementsWellShown = decodeBoolForKey(coder, ShowElementsWellKey, true);
    // Reset first, so that a document without guides leaves empty lists and an open lock even if
    // this object held guides before.
    _horizontalGuides.clear();
    _verticalGuides.clear();
    _manualGuidesLocked = false;
    // The vertical guides and the lock came with the horizontal guides.
    if (coder.containsValueForKey(HorizontalGuidesKey)) {
        _horizontalGuides = decodeGuides(coder, HorizontalGuidesKey);
        _verticalGuides = decodeGuides(coder, VerticalGuidesKey);
        _manualGuidesLocked = coder.decodeBoolForKey(ManualGuidesLockedKey);
    }
    _twoPagesPerRowMode = coder.decodeBoolForKey(TwoPagesPerRowModeKey);
    _dodudVisible = decodeBoolForKey(coder, DodudVisibleKey, true);
    _scriptVisible = decodeBoolForKey(coder, ScriptVisibleKey, true);
    _scriptVerticalLayout = coder.decodeBoolForKey(ScriptVerticalLayoutKey);
    _otherProperties = coder.decodeObjectForKey(OtherPropertiesKey).toMap();
    return true;
}

// ---- Accessors

void ViewSettings::setMajorGridSpacing(float spacing)
{
    // The lambda captures the parameter by reference, here and in the other setters, so it has to
    // run before the change call returns. The spacing should be finite and above zero; the
    // replacement by the default happens only when decoding.
    changeValueForKey(u"majorGridSpacing", [&] { _majorGridSpacing = spacing; });
}

// The number of parts a major cell is divided into, so it must be at least 1; as with the spacing,
// only decoding substitutes the default.
void ViewSettings::setMinorGridSteps(std::int32_t steps)
{
    changeValueForKey(u"minorGridSteps", [&] { _minorGridSteps = steps; });
}

void ViewSettings::setLayoutsAndPhotosShown(bool shown)
{
    changeValueForKey(u"layoutsAndPhotosShown", [&] { _layoutsAndPhotosShown = shown; });
}

void ViewSettings::setPagesAndStylesShown(bool shown)
{
    changeValueForKey(u"pagesAndStylesShown", [&] { _pagesAndStylesShown = shown; });
}

// A second name for sglEnabled with no field of its own. Going through that setter keeps one
// stored flag and one place that reports the change.
void ViewSettings::setShowAlignmentGuides(bool show)
{
    setSglEnabled(show);
}

void ViewSettings::setShowGrid(bool show)
{
    changeValueForKey(u"showGrid", [&] { _showGrid = show; });
}

void ViewSettings::setSnapToGrid(bool snap)
{
    changeValueForKey(u"snapToGrid", [&] { _snapToGrid = snap; });
}

void ViewSettings::setZoomLevel(float zoom)
{
    changeValueForKey(u"zoomLevel", [&] { _zoomLevel = zoom; });
}

void ViewSettings::setSglEnabled(bool enabled)
{
    changeValueForKey(u"sglEnabled", [&] { _sglEnabled = enabled; });
}

// Only stores the flag. The guide methods below do not consult it, so a caller that honours the
// lock has to test it before editing.
void ViewSettings::setManualGuidesLocked(bool locked)
{
    changeValueForKey(u"manualGuidesLocked", [&] { _manualGuidesLocked = locked; });
}

// Replaces the whole list in one change, unlike the indexed methods below, which report the single
// position they touch. Entries should be numbers, since decodeGuides leaves out others when the
// document is next read.
void ViewSettings::setHorizontalGuides(const ValueList& guides)
{
    changeValueForKey(u"horizontalGuides", [&] { _horizontalGuides = guides; });
}

void ViewSettings::setVerticalGuides(const ValueList& guides)
{
    changeValueForKey(u"verticalGuides", [&] { _verticalGuides = guides; });
}

void ViewSettings::setTwoPagesPerRowMode(bool mode)
{
    changeValueForKey(u"twoPagesPerRowMode", [&] { _twoPagesPerRowMode = mode; });
}

void ViewSettings::setScriptVisible(bool visible)
{
    changeValueForKey(u"scriptVisible", [&] { _scriptVisible = visible; });
}

void ViewSettings::setDodudVisible(bool visible)
{
    changeValueForKey(u"dodudVisible", [&] { _dodudVisible = visible; });
}

void ViewSettings::setScriptVerticalLayout(bool vertical)
{
    changeValueForKey(u"scriptVerticalLayout", [&] { _scriptVerticalLayout = vertical; });
}

void ViewSettings::setElementsWellShown(bool shown)
{
    changeValueForKey(u"elementsWellShown", [&] { _elementsWellShown = shown; });
}

// Replaces the whole map and reports only "otherProperties"; the individual custom keys are not
// reported, as they are by setValueForUndefinedKey.
void ViewSettings::setOtherProperties(const ValueMap& properties)
{
    changeValueForKey(u"otherProperties", [&] { _otherProperties = properties; });
}

// ---- Ruler guides

void ViewSettings::insertObjectInHorizontalGuidesAtIndex(const Value& position, std::size_t index)
{
    // The index may run from 0 through the current count, the count itself meaning the end. The
    // kind and the index set describe the one position affected, so they must match what the
    // lambda does.
    changeValuesForKey(platform::KeyValueChangeKind::Insertion, {index}, u"horizontalGuides",
                       [&] { _horizontalGuides.insert(qsizetype(index), position); });
}

void ViewSettings::removeObjectFromHorizontalGuidesAtIndex(std::size_t index)
{
    // The index must be below the count; guides after it move down by one, so indexes a caller has
    // kept for them are out of date afterwards.
    changeValuesForKey(platform::KeyValueChangeKind::Removal, {index}, u"horizontalGuides",
                       [&] { _horizontalGuides.removeAt(qsizetype(index)); });
}

void ViewSettings::replaceObjectInHorizontalGuidesAtIndex(std::size_t index, const Value& position)
{
    // Overwrites in place: the count and the other indexes stay as they are. The index must refer
    // to an existing guide.
    changeValuesForKey(platform::KeyValueChangeKind::Replacement, {index}, u"horizontalGuides",
                       [&] { _horizontalGuides[qsizetype(index)] = position; });
}

// Appends by inserting at the count: with two guides present the new one gets index 2. Guides keep
// the order in which they were added; nothing sorts them by position.
void ViewSettings::addHorizontalGuide(float position)
{
    insertObjectInHorizontalGuidesAtIndex(Value(position), countOfHorizontalGuides());
}

void ViewSettings::setHorizontalGuideAtIndex(std::size_t index, float position)
{
    replaceObjectInHorizontalGuidesAtIndex(index, Value(position));
}

void ViewSettings::removeHorizontalGuideAtIndex(std::size_t index)
{
    removeObjectFromHorizontalGuidesAtIndex(index);
}

void ViewSettings::insertObjectInVerticalGuidesAtIndex(const Value& position, std::size_t index)
{
    changeValuesForKey(platform::KeyValueChangeKind::Insertion, {index}, u"verticalGuides",
                       [&] { _verticalGuides.insert(qsizetype(index), position); });
}

void ViewSettings::removeObjectFromVerticalGuidesAtIndex(std::size_t index)
{
    changeValuesForKey(platform::KeyValueChangeKind::Removal, {index}, u"verticalGuides",
                       [&] { _verticalGuides.removeAt(qsizetype(index)); });
}

void ViewSettings::replaceObjectInVerticalGuidesAtIndex(std::size_t index, const Value& position)
{
    changeValuesForKey(platform::KeyValueChangeKind::Replacement, {index}, u"verticalGuides",
                       [&] { _verticalGuides[qsizetype(index)] = position; });
}

// Same path as for a horizontal guide, on the separate vertical list, so an index from one list
// means nothing in the other.
void ViewSettings::addVerticalGuide(float position)
{
    insertObjectInVerticalGuidesAtIndex(Value(position), countOfVerticalGuides());
}

void ViewSettings::setVerticalGuideAtIndex(std::size_t index, float position)
{
    replaceObjectInVerticalGuidesAtIndex(index, Value(position));
}

void ViewSettings::removeVerticalGuideAtIndex(std::size_t index)
{
    removeObjectFromVerticalGuidesAtIndex(index);
}

// Empties both lists through the indexed removal, so each guide is reported as its own removal.
// Index 0 is valid as long as the count is above zero, and each pass shortens the list by one:
// three guides give three removals at index 0. The lock flag is left unchanged.
void ViewSettings::clearManualGuides()
{
    while (countOfHorizontalGuides() > 0)
        removeObjectFromHorizontalGuidesAtIndex(0);
    while (countOfVerticalGuides() > 0)
        removeObjectFromVerticalGuidesAtIndex(0);
}

// ---- Other keys

Value ViewSettings::valueForUndefinedKey(QStringView key) const
{
    return _otherProperties.value(key.toString());
}

// A nil value deletes the entry rather than storing a nil, and another value adds or replaces it.
// The change is reported under the custom key itself, not under "otherProperties".
void ViewSettings::setValueForUndefinedKey(const Value& value, QStringView key)
{
    changeValueForKey(key, [&] {
        if (value.isNil())
            _otherProperties.remove(key.toString());
        else
            _otherProperties.insert(key.toString(), value);
    });
}

// The class table is the single source for this test, so registering a new property there also
// moves its name out of the extra values for subscript access.
bool ViewSettings::isBuiltinProperty(QStringView key)
{
    return staticClassInfo().property(key) != nullptr;
}

// The name "otherProperties" is itself registered, so it returns the whole map, whereas an
// unregistered name returns one entry from it.
Value ViewSettings::objectForKeyedSubscript(QStringView key) const
{
    return isBuiltinProperty(key) ? valueForKey(key) : valueForUndefinedKey(key);
}

// Must route exactly as the reader does, or a value written under a key would not be found there
// again. Built-in keys end in their setter; the rest are kept in the map, where nil removes them.
void ViewSettings::setObjectForKeyedSubscript(const Value& value, QStringView key)
{
    if (isBuiltinProperty(key))
        setValueForKey(value, key);
    else
        setValueForUndefinedKey(value, key);
}
