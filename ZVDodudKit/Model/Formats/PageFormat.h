#pragma once

// The paper of a comic: a name, a size, an orientation and four margins, kept as the
// property-list dictionary in which formats are shipped ("PageTypes" among the
// resources), kept by the user ("PageFormats.plist") and edited. The class also holds
// the process-wide lists of standard and user formats, the default format for the
// user's country and the page-size units the interface shows sizes in.
//
// Sizes and margins are stored in points. The readers and setters without "InPoints"
// work in the current units. Every setter that changes the name, the size, the
// orientation or a margin of a format that is in the user list saves the user list.
//
// Main thread only; the class-wide lists and settings take no lock.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>

#include <memory>
#include <vector>

class QLocale;
class QPageLayout;

namespace ZVDodudModel {

// The keys of a format dictionary and of a format list file.
inline const QString PageFormatNameKey = QStringLiteral("Name");
inline const QString PageFormatGroupKey = QStringLiteral("Group");
inline const QString PageFormatSizeKey = QStringLiteral("Size");   // "{width, height}" in points
inline const QString PageFormatPortraitKey = QStringLiteral("Portrait");
inline const QString PageFormatTopMarginKey = QStringLiteral("TopMargin");
inline const QString PageFormatLeftMarginKey = QStringLiteral("LeftMargin");
inline const QString PageFormatRightMarginKey = QStringLiteral("RightMargin");
inline const QString PageFormatBottomMarginKey = QStringLiteral("BottomMargin");
inline const QString PageFormatListKey = QStringLiteral("Page Types");

// Page-size units; any other number means points.
enum PageSizeUnits : int {
    PageSizeUnitsInches = 0,
    PageSizeUnitsMillimeters = 1,
    PageSizeUnitsCentimeters = 2,
    PageSizeUnitsPoints = 3,
};

// Where the user's own formats live: "PageFormats.plist" in the application's data
// folder (XDG). The application hands it to PageFormat::setUserPageFormatPath at launch.
QString defaultUserPageFormatPath();

}  // namespace ZVDodudModel

// Told when the user format list has been saved (the preferences window listens).
class PageFormatDelegate {
public:
    virtual ~PageFormatDelegate() = default;
    virtual void userPageFormatsDidChange() {}
};

class PageFormat : public platform::Object {
public:
    using List = std::vector<std::shared_ptr<PageFormat>>;

    // "New Format", 600 × 600 points, portrait, margins of 18 points.
    PageFormat();
    explicit PageFormat(const platform::ValueMap& dictionary);
    // From the printing system's page setup: the orientation, the paper size in points
    // and the margins around its printable area; no name.
    explicit PageFormat(const QPageLayout& layout);
    PageFormat(const PageFormat& other);
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    // A new format over a copy of the dictionary (copy a listed format before changing it).
    std::shared_ptr<platform::Object> copy() const override;

    // The dictionary itself.
    const platform::ValueMap& dictionary() const { return _dict; }
    // Saves the user list when it holds this very format.
    void saveToDiskIfNeeded();

    // A stored number in single precision (0 when absent); the setter does not save.
    float floatForKey(const QString& key) const;
    void setFloat(float value, const QString& key);

    QString name() const;
    void setName(const QString& name);
    // "Group", else the localised "Other".
    QString group() const;

    // "Size" in points; the zero size when absent or unreadable.
    platform::Size size() const;
    void setSize(platform::Size size);
    float widthInPoints() const;
    void setWidthInPoints(float width);
    float heightInPoints() const;
    void setHeightInPoints(float height);
    float width() const;
    void setWidth(float width);
    float height() const;
    void setHeight(float height);

    // Margins. The reader in points passes through the current units (single precision),
    // the setter in points converts to units and sets in units.
    float topMargin() const;
    void setTopMargin(float margin);
    float topMarginInPoints() const;
    void setTopMarginInPoints(float margin);
    float leftMargin() const;
    void setLeftMargin(float margin);
    float leftMarginInPoints() const;
    void setLeftMarginInPoints(float margin);
    float rightMargin() const;
    void setRightMargin(float margin);
    float rightMarginInPoints() const;
    void setRightMarginInPoints(float margin);
    float bottomMargin() const;
    void setBottomMargin(float margin);
    float bottomMarginInPoints() const;
    void setBottomMarginInPoints(float margin);

    bool portrait() const;
    // Stores the orientation and swaps width and height when the size disagrees with it.
    void setPortrait(bool portrait);
    // The printing system's orientation (0 portrait): only "Portrait" changes; no save.
    void setOrientation(int orientation);

    // The page less its margins, in points.
    platform::Size usableSize() const;
    QString description() const override;

    // ---- Units
    static float convertValueFromPointsToUnits(float value, int units);
    static float convertValueToPointsFromUnits(float value, int units);
    static int units();
    static void setUnits(int units);
    static float convertFromPoints(float value);
    static float convertToPoints(float value);

    // ---- Lists
    // The standard formats of the "PageTypes" resource, localised; read once.
    static const List& stdPageFormats();
    // The user's formats, read at first use; empty (and a WARN line, and another try at
    // the next call) while no file path is set.
    static List userPageFormats();
    // Replaces the user list and saves it.
    static void setUserPageFormats(List formats);
    static void addUserPageFormat(std::shared_ptr<PageFormat> format);
    // Writes the user list beside the file and swaps it in, so a failed write leaves the
    // previous file; then tells the delegate. Nothing without a path.
    static void saveUserPageFormats();
    // A leading "~" is expanded when the file is used. Another path than the current one
    // drops the loaded list, so that the next use reads the new file.
    static void setUserPageFormatPath(const QString& path);
    static QString userPageFormatPath();
    static std::shared_ptr<PageFormatDelegate> delegate();
    static void setDelegate(std::weak_ptr<PageFormatDelegate> delegate);

    // The first format of that name in the list; null for none.
    static std::shared_ptr<PageFormat> pageFormatWithName(const QString& name, const List& formats);
    // A user format, else a standard one of that name; else the preferred standard format
    // ("US Letter" or "A4"), else a new default format. The listed object itself: copy it
    // before changing it.
    static std::shared_ptr<PageFormat> pageFormatWithName(const QString& name);

    static bool prefersUSLetter();
    // The class's start: the standard list, then the units and the US Letter preference
    // from the user's locale. Runs once, at the first use of any class operation.
    static void initialize();
    // Metric locales show centimetres, others inches and prefer US Letter; so do Canada,
    // Mexico, Bolivia, Colombia, Venezuela, the Philippines and Chile.
    static void setUnitsFromLocale(const QLocale& locale);

    // A copy whose "Group" and "Name" are the texts of the string table.
    static platform::ValueMap localizePageFormatDictionary(const platform::ValueMap& dictionary);
    // The formats of a format list file; empty when it cannot be read.
    static List loadPageFormatsInFolder(const QString& path, bool localize);
    static List loadStdPageFormats();
    // Null when no path is set.
    static std::unique_ptr<List> loadUserPageFormats();

private:
    void setSizeValue(platform::Size size);
    void setMarginInPoints(const QString& key, float points);

    platform::ValueMap _dict;
};
