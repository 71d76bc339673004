/*
 * Models paper formats: each keeps its name, size, orientation and margins in a dictionary, with
 * lengths in points, and the class keeps the standard list, the user's list and the measuring
 * unit. Width, height and margin accessors without "InPoints" convert through that unit. The
 * property setters change the dictionary, then save the whole user list if the format is in it.
 * Class-wide state is normally reached through state(), which loads the standard formats and reads
 * the locale at first use. The user's list is loaded when first asked for, from a path that has to
 * be set beforehand.
 */
#include <ZVDodudKit/Model/Formats/PageFormat.h>

#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Resources/NSDictionary+ZVCategory.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/GeometryText.h>
#include <Platform/Core/PropertyListSerialization.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QRectF>
#include <QStringList>
#include <QStandardPaths>

#include <algorithm>
#include <mutex>

using platform::Size;
using platform::Value;
using platform::ValueList;
using platform::ValueMap;
using namespace ZVDodudModel;

namespace {

struct ClassState {
    PageFormat::List standard;
    std::unique_ptr<PageFormat::List> user;   // null until loaded
    QString userPath;
    int units = PageSizeUnitsInches;
    bool prefersUSLetter = false;
    std::weak_ptr<PageFormatDelegate> delegate;
};

// For code that runs inside initialize: calling state() there would re-enter the std::call_once
// still in progress.
ClassState& rawState()
{
    static ClassState state;
    return state;
}

// The class-wide state, with the class initialised.
ClassState& state()
{
    PageFormat::initialize();
    return rawState();
}

QString localized(const QString& text)
{
    return platform::Bundle::mainBundle().localizedString(text);
}

void applyLocale(const QLocale& locale)
{
    ClassState& s = rawState();
    // The United Kingdom counts as metric: its paper is A4 and print sizes are metric.
    const bool metric = locale.measurementSystem() != QLocale::ImperialUSSystem;
    s.units = metric ? PageSizeUnitsCentimeters : PageSizeUnitsInches;
    s.prefersUSLetter = !metric;
    // Countries that keep their metric unit but prefer US Letter: a Canadian locale gets
    // centimetres together with US Letter.
    static const QStringList letterCountries{QStringLiteral("ca"), QStringLiteral("mx"), QStringLiteral("bo"),
                                             QStringLiteral("co"), QStringLiteral("ve"), QStringLiteral("ph"),
                                             QStringLiteral("cl")};
    if (letterCountries.contains(QLocale::territoryToCode(locale.territory()).toLower()))
        s.prefersUSLetter = true;
}

QString expandedPath(const QString& path)
{
    if (path == u"~")
        return QDir::homePath();
    // Only the user's own home is expanded: "~/a.plist" keeps its slash and becomes home plus
    // "/a.plist", while "~name/a.plist" stays as it is.
    if (path.startsWith(u"~/"))
        return QDir::homePath() + path.mid(1);
    return path;
}

}  // namespace

// Just names a place: nothing in this class uses it until a caller passes it to
// setUserPageFormatPath.
QString ZVDodudModel::defaultUserPageFormatPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/PageFormats.plist");
}

// ---- Creating

PageFormat::PageFormat()
    : _dict{{PageFormatNameKey, Value(QStringLiteral("New Format"))},
            {PageFormatSizeKey, Value(platform::NSStringFromSize(Size(600, 600)))},
            {PageFormatPortraitKey, Value(true)},
            {PageFormatTopMarginKey, Value(18.0f)},
            {PageFormatLeftMarginKey, Value(18.0f)},
            {PageFormatRightMarginKey, Value(18.0f)},
            {PageFormatBottomMarginKey, Value(18.0f)}}
{
}

// The dictionary is taken as given; keys it lacks are not filled in from the default format above.
PageFormat::PageFormat(const ValueMap& dictionary) : _dict(dictionary) {}

PageFormat::PageFormat(const QPageLayout& layout)
{
    // Sets the flag alone. The layout's full rectangle already has the orientation applied, so the
    // sides must not be swapped again.
    setOrientation(layout.orientation() == QPageLayout::Portrait ? 0 : 1);
    const QRectF paper = layout.fullRect(QPageLayout::Point);
    const QRectF printable = layout.paintRect(QPageLayout::Point);
    const float width = float(paper.width());
    const float height = float(paper.height());
    _dict.insert(PageFormatSizeKey, Value(platform::NSStringFromSize(Size(width, height))));
    _dict.insert(PageFormatLeftMarginKey, Value(float(printable.x())));
    // The far margins are what the printable area leaves over: a 595-point page printable from 18
    // for 559 points leaves 18 on the right.
    _dict.insert(PageFormatRightMarginKey, Value(float(width - (printable.x() + printable.width()))));
    _dict.insert(PageFormatTopMarginKey, Value(float(printable.y())));
    _dict.insert(PageFormatBottomMarginKey, Value(float(height - (printable.y() + printable.height()))));
    _dict.insert(PageFormatNameKey, Value(QStringLiteral("")));
}

PageFormat::PageFormat(const PageFormat& other) : platform::Object(other), _dict(other._dict) {}

const platform::ClassInfo& PageFormat::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<PageFormat, platform::Object>("PageFormat")
        .property("name", &PageFormat::name, &PageFormat::setName)
        .property("group", &PageFormat::group)
        .property("portrait", &PageFormat::portrait, &PageFormat::setPortrait)
        .property("width", &PageFormat::width, &PageFormat::setWidth)
        .property("height", &PageFormat::height, &PageFormat::setHeight)
        .property("topMargin", &PageFormat::topMargin, &PageFormat::setTopMargin)
        .property("leftMargin", &PageFormat::leftMargin, &PageFormat::setLeftMargin)
        .property("rightMargin", &PageFormat::rightMargin, &PageFormat::setRightMargin)
        .property("bottomMargin", &PageFormat::bottomMargin, &PageFormat::setBottomMargin)
        .build();
    return info;
}

// The copy is in no list, so its setters do not write to disk until it is added to the user's
// formats.
std::shared_ptr<platform::Object> PageFormat::copy() const
{
    return std::make_shared<PageFormat>(*this);
}

// Membership is tested by identity, so a standard format or a loose copy with the same values does
// not trigger a save. While the user's list is not loaded there is nothing to save. Once it is,
// the format has to be owned by a shared_ptr, as shared_from_this requires.
void PageFormat::saveToDiskIfNeeded()
{
    const ClassState& s = state();
    if (s.user && std::find(s.user->begin(), s.user->end(), shared_from_this()) != s.user->end())
        saveUserPageFormats();
}

// ---- Values

float PageFormat::floatForKey(const QString& key) const
{
    return _dict.value(key).toFloat();
}

void PageFormat::setFloat(float value, const QString& key)
{
    _dict.insert(key, Value(value));
}

QString PageFormat::name() const
{
    return _dict.value(PageFormatNameKey).toString();
}

void PageFormat::setName(const QString& name)
{
    changeValueForKey(u"name", [&] { _dict.insert(PageFormatNameKey, Value(name)); });
    saveToDiskIfNeeded();
}

QString PageFormat::group() const
{
    // A format without a group reads as the translated "Other"; the dictionary itself is left
    // unchanged.
    const Value group = _dict.value(PageFormatGroupKey);
    return group.isNil() ? localized(QStringLiteral("Other")) : group.toString();
}

Size PageFormat::size() const
{
    return platform::NSSizeFromString(_dict.value(PageFormatSizeKey).toString());
}

// Width and height live in one size text, so the change is wrapped in both keys. It does not save,
// which lets setPortrait swap the sides and then save once.
void PageFormat::setSizeValue(Size size)
{
    changeValueForKey(u"width", [&] {
        changeValueForKey(u"height", [&] { _dict.insert(PageFormatSizeKey, Value(platform::NSStringFromSize(size))); });
    });
}

void PageFormat::setSize(Size size)
{
    setSizeValue(size);
    saveToDiskIfNeeded();
}

float PageFormat::widthInPoints() const
{
    return float(size().width);
}

void PageFormat::setWidthInPoints(float width)
{
    setSize(Size(width, size().height));
}

float PageFormat::heightInPoints() const
{
    return float(size().height);
}

void PageFormat::setHeightInPoints(float height)
{
    setSize(Size(size().width, height));
}

float PageFormat::width() const
{
    return convertFromPoints(widthInPoints());
}

void PageFormat::setWidth(float width)
{
    setWidthInPoints(convertToPoints(width));
}

float PageFormat::height() const
{
    return convertFromPoints(heightInPoints());
}

void PageFormat::setHeight(float height)
{
    setHeightInPoints(convertToPoints(height));
}

void PageFormat::setMarginInPoints(const QString& key, float points)
{
    const QString property = key.left(1).toLower() + key.mid(1);   // "TopMargin" -> "topMargin"
    changeValueForKey(property, [&] { _dict.insert(key, Value(points)); });
    saveToDiskIfNeeded();
}

float PageFormat::topMargin() const
{
    return convertFromPoints(floatForKey(PageFormatTopMarginKey));
}

void PageFormat::setTopMargin(float margin)
{
    setMarginInPoints(PageFormatTopMarginKey, convertToPoints(margin));
}

// Reads through the unit and back in single precision, so the result can differ slightly from the
// stored number; the other margins do the same.
float PageFormat::topMarginInPoints() const
{
    return convertToPoints(topMargin());
}

void PageFormat::setTopMarginInPoints(float margin)
{
    setTopMargin(convertFromPoints(margin));
}

float PageFormat::leftMargin() const
{
    return convertFromPoints(floatForKey(PageFormatLeftMarginKey));
}

void PageFormat::setLeftMargin(float margin)
{
    setMarginInPoints(PageFormatLeftMarginKey, convertToPoints(margin));
}

float PageFormat::leftMarginInPoints() const
{
    return convertToPoints(leftMargin());
}

void PageFormat::setLeftMarginInPoints(float margin)
{
    setLeftMargin(convertFromPoints(margin));
}

float PageFormat::rightMargin() const
{
    return convertFromPoints(floatForKey(PageFormatRightMarginKey));
}

void PageFormat::setRightMargin(float margin)
{
    setMarginInPoints(PageFormatRightMarginKey, convertToPoints(margin));
}

float PageFormat::rightMarginInPoints() const
{
    return convertToPoints(rightMargin());
}

void PageFormat::setRightMarginInPoints(float margin)
{
    setRightMargin(convertFromPoints(margin));
}

float PageFormat::bottomMargin() const
{
    return convertFromPoints(floatForKey(PageFormatBottomMarginKey));
}

void PageFormat::setBottomMargin(float margin)
{
    setMarginInPoints(PageFormatBottomMarginKey, convertToPoints(margin));
}

float PageFormat::bottomMarginInPoints() const
{
    return convertToPoints(bottomMargin());
}

void PageFormat::setBottomMarginInPoints(float margin)
{
    setBottomMargin(convertFromPoints(margin));
}

bool PageFormat::portrait() const
{
    return _dict.value(PageFormatPortraitKey).toBool();
}

// Setting the flag also turns the paper: a 600 by 800 page made landscape becomes 800 by 600. A
// square page or one that already fits is left alone, and the margins keep their sides.
void PageFormat::setPortrait(bool portrait)
{
    changeValueForKey(u"portrait", [&] { _dict.insert(PageFormatPortraitKey, Value(portrait)); });
    const Size s = size();
    // Swapped in points: through the units the sizes would come back a little off
    // (an 800-point side as 799.99994 in inches).
    if ((portrait && s.width > s.height) || (!portrait && s.width < s.height))
        setSizeValue(Size(s.height, s.width));
    saveToDiskIfNeeded();
}

// Unlike setPortrait this neither swaps the sides nor saves; 0 means portrait and any other value
// landscape.
void PageFormat::setOrientation(int orientation)
{
    changeValueForKey(u"portrait", [&] { _dict.insert(PageFormatPortraitKey, Value(orientation == 0)); });
}

// With inches in force the default format gives 600 - 18 - 18 = 564 points each way. Margins that
// add up to more than the page give a negative side.
Size PageFormat::usableSize() const
{
    const Size s = size();
    const float horizontal = leftMarginInPoints() + rightMarginInPoints();
    const float vertical = topMarginInPoints() + bottomMarginInPoints();
    return Size(s.width - horizontal, s.height - vertical);
}

QString PageFormat::description() const
{
    return QStringLiteral("class: %1 address: <0x%2> rc: %3 name: '%4' size: %5 usableSize: %6")
        .arg(className(), QString::number(identity(), 16), QString::number(weak_from_this().use_count()), name(),
             platform::NSStringFromSize(size()), platform::NSStringFromSize(usableSize()));
}

// ---- Units

// Millimetres and centimetres use 0.3528 per point (not 25.4 / 72), in double precision.
float PageFormat::convertValueFromPointsToUnits(float value, int units)
{
    // An unknown unit leaves the value in points. 595 points come to about 209.916 mm or 20.9916
    // cm here.
    switch (units) {
    case PageSizeUnitsInches:
        return value / 72.0f;
    case PageSizeUnitsMillimeters:
        return float(double(value) * 0.3528);
    case PageSizeUnitsCentimeters:
        return float(double(value) * 0.03528);
    default:
        return value;
    }
}

// Divides by the factors that convertValueFromPointsToUnits multiplies by, so 25.4016 mm return to
// 72 points. A factor has to be changed in both methods, and in pointInUnits of
// HVUnitsFormatter.cpp, to keep them in step.
float PageFormat::convertValueToPointsFromUnits(float value, int units)
{
    switch (units) {
    case PageSizeUnitsInches:
        return value * 72.0f;
    case PageSizeUnitsMillimeters:
        return float(double(value) / 0.3528);
    case PageSizeUnitsCentimeters:
        return float(double(value) / 0.03528);
    default:
        return value;
    }
}

int PageFormat::units()
{
    return state().units;
}

// Changes how lengths are reported and read for all formats at once; the stored points stay the
// same.
void PageFormat::setUnits(int units)
{
    state().units = units;
}

float PageFormat::convertFromPoints(float value)
{
    return convertValueFromPointsToUnits(value, units());
}

float PageFormat::convertToPoints(float value)
{
    return convertValueToPointsFromUnits(value, units());
}

// ---- Class start

void PageFormat::initialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        rawState().standard = loadStdPageFormats();
        applyLocale(QLocale());
    });
}

void PageFormat::setUnitsFromLocale(const QLocale& locale)
{
    // Has to come first: a later first initialisation would overwrite the given locale's unit with
    // the default locale's.
    initialize();
    applyLocale(locale);
}

bool PageFormat::prefersUSLetter()
{
    return state().prefersUSLetter;
}

// ---- Lists

ValueMap PageFormat::localizePageFormatDictionary(const ValueMap& dictionary)
{
    ValueMap localizedDictionary = dictionary;
    // Just the group and name are translated, and the translated name is then what
    // pageFormatWithName compares with.
    for (const QString* key : {&PageFormatGroupKey, &PageFormatNameKey}) {
        const Value text = dictionary.value(*key);
        if (text.isString())
            localizedDictionary.insert(*key, Value(localized(text.toString())));
    }
    return localizedDictionary;
}

PageFormat::List PageFormat::loadPageFormatsInFolder(const QString& path, bool localize)
{
    List formats;
    const Value list = ZVCategory::ZVMetaData(path).toMap().value(PageFormatListKey);
    for (const Value& entry : list.toList()) {
        if (!entry.isMap())
            continue;
        formats.push_back(std::make_shared<PageFormat>(localize ? localizePageFormatDictionary(entry.toMap()) : entry.toMap()));
    }
    return formats;
}

PageFormat::List PageFormat::loadStdPageFormats()
{
    return loadPageFormatsInFolder(platform::Bundle::mainBundle().pathForResource(QStringLiteral("PageTypes"),
                                                                                   QStringLiteral("plist")),
                                   true);
}

std::unique_ptr<PageFormat::List> PageFormat::loadUserPageFormats()
{
    const QString path = rawState().userPath;
    if (path.isEmpty()) {
        ZV_WARN(QStringLiteral("trying to load user formats but path is not set"));
        // Null, not an empty list, so that userPageFormats tries again at its next call, when a
        // path may have been set.
        return nullptr;
    }
    // User formats are not translated, since saving would then write the translations back into
    // the file.
    return std::make_unique<List>(loadPageFormatsInFolder(expandedPath(path), false));
}

const PageFormat::List& PageFormat::stdPageFormats()
{
    return state().standard;
}

// The returned list is a copy but its formats are shared: appending to it changes nothing here,
// while editing a format in it changes and saves the user's own.
PageFormat::List PageFormat::userPageFormats()
{
    ClassState& s = state();
    if (!s.user)
        s.user = loadUserPageFormats();
    return s.user ? *s.user : List();
}

void PageFormat::setUserPageFormats(List formats)
{
    state().user = std::make_unique<List>(std::move(formats));
    saveUserPageFormats();
}

void PageFormat::addUserPageFormat(std::shared_ptr<PageFormat> format)
{
    // Loads the saved list first if need be, so that the file rewritten below still holds the
    // earlier formats.
    List formats = userPageFormats();
    formats.push_back(std::move(format));
    setUserPageFormats(std::move(formats));
}

void PageFormat::saveUserPageFormats()
{
    ClassState& s = state();
    // Without a path the list lives in memory alone, and the delegate is not told either.
    if (s.userPath.isEmpty())
        return;
    ValueList dictionaries;
    if (s.user)
        for (const auto& format : *s.user)
            dictionaries.append(Value(format->dictionary()));
    const QString path = expandedPath(s.userPath);
    platform::Error error;
    // The data folder may not exist yet when the user saves a first format.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!platform::PropertyListSerialization::writePropertyList(Value(ValueMap{{PageFormatListKey, Value(dictionaries)}}), path,
                                                                platform::PropertyListFormat::XML, &error))
        ZV_ERROR(QStringLiteral("unable to save user page formats: %1").arg(error.localizedFailureReason()));
    if (const std::shared_ptr<PageFormatDelegate> delegate = s.delegate.lock())
        delegate->userPageFormatsDidChange();
}

// The new file is not read here but at the next userPageFormats call; setting the same path again
// keeps the loaded list.
void PageFormat::setUserPageFormatPath(const QString& path)
{
    ClassState& s = state();
    // The loaded list is that of the previous file.
    if (path != s.userPath)
        s.user.reset();
    s.userPath = path;
}

QString PageFormat::userPageFormatPath()
{
    return state().userPath;
}

std::shared_ptr<PageFormatDelegate> PageFormat::delegate()
{
    return state().delegate.lock();
}

void PageFormat::setDelegate(std::weak_ptr<PageFormatDelegate> delegate)
{
    state().delegate = std::move(delegate);
}

// The match is exact and case-sensitive, and the first of several formats with one name wins.
std::shared_ptr<PageFormat> PageFormat::pageFormatWithName(const QString& name, const List& formats)
{
    for (const auto& format : formats)
        if (format->name() == name)
            return format;
    return nullptr;
}

// Looks among the user's formats, then the standard ones, so a user format hides a standard one of
// the same name. After that come the preferred paper and a new default format, so the result is
// never null.
std::shared_ptr<PageFormat> PageFormat::pageFormatWithName(const QString& name)
{
    if (!name.isEmpty()) {
        std::shared_ptr<PageFormat> format = pageFormatWithName(name, userPageFormats());
        if (!format)
            format = pageFormatWithName(name, stdPageFormats());
        if (format)
            return format;
    }
    // Translated because the standard names were translated when loaded; the plain "A4" or "US
    // Letter" might not match.
    const QString fallback = localized(prefersUSLetter() ? QStringLiteral("US Letter") : QStringLiteral("A4"));
    if (!name.isEmpty())
        ZV_WARN(QStringLiteral("Unable to find '%1', using standard format: '%2'").arg(name, fallback));
    if (std::shared_ptr<PageFormat> format = pageFormatWithName(fallback, stdPageFormats()))
        return format;
    ZV_WARN(QStringLiteral("unable to find '%1', using default").arg(fallback));
    return std::make_shared<PageFormat>();
}
