/*
 * Reads and writes the keyword tables of the current document's script for the element type chosen
 * in a pop-up. Reads go from the pop-up's index through keyFromIndex to a type name, and from
 * there to that type's table in metaData(); both table views get their rows and cells along this
 * path. A change takes the tag list out, alters it, sets it on the table and stores the table
 * under the selected type. The pop-up item's tag separately decides which table view is on show,
 * so index and tag have to agree on the balloon item.
 */
#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptInspector.h>

#include <ZVDodudKit/Model/Script/BalloonMetaDataTag.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>

#include <Platform/Core/Bundle.h>
#include <Platform/UI/Controls/PopUpButton.h>
#include <Platform/UI/Images/Image.h>

namespace {

const QString MetaDataKeyPath = QStringLiteral("document.script.metaData");

// White space and line breaks at either end, as the platform trims them.
QString trimmed(const platform::Value& value)
{
    return value.toString().trimmed();
}

}  // namespace

HVScriptInspector::HVScriptInspector()
{
    registerAction(SelectTypeAction, [this](QObject* sender) { selectType(sender); });
    registerAction(AddMatchAction, [this](QObject* sender) { addMatch(sender); });
    registerAction(DeleteMatchAction, [this](QObject* sender) { deleteMatch(sender); });
}

HVScriptInspector::~HVScriptInspector()
{
    // The tables outlive this part of the inspector until the base frees the form.
    for (platform::TableView* table : {standardTableView.data(), balloonTableView.data()})
        if (table)
            table->setDataSource(nullptr);
}

std::shared_ptr<platform::Image> HVScriptInspector::tabIcon() const
{
    return platform::Image::imageNamed(QStringLiteral("ScriptInspectorIcon"));
}

QString HVScriptInspector::tabTitle() const
{
    return platform::Bundle::mainBundle().localizedString(QStringLiteral("Script"));
}

void HVScriptInspector::awakeFromNib()
{
    if (popup)
        popup->popUpCell()->selectItem(0);
}

void HVScriptInspector::setDocument(platform::Responder* document)
{
    if (document == this->document())
        return;
    // The base takes the document first, because the reload asks for rows again and these are read
    // through the inspector's current document.
    ZVInspector::setDocument(document);
    reloadVisibleMetaData();
}

std::shared_ptr<ScriptMetaData> HVScriptInspector::metaData() const
{
    return keyValueObject().valueForKeyPath(MetaDataKeyPath).objectAs<ScriptMetaData>();
}

// The separator at index 4 counts as an item, which is why balloons are 5 and not 4. The cases
// follow the order of the pop-up's items: moving an item there means changing them here. An index
// of -1 falls to the default as well.
QString HVScriptInspector::keyFromIndex(int index)
{
    switch (index) {
    case 0: return ScriptElementTypePage;
    case 1: return ScriptElementTypePanel;
    case 2: return ScriptElementTypeCaption;
    case 3: return ScriptElementTypeLettering;
    case 5: return ScriptElementTypeBalloon;
    default: return {};
    }
}

QString HVScriptInspector::selectedElementType() const
{
    return popup ? keyFromIndex(popup->indexOfSelectedItem()) : QString();
}

// Null stands for three cases at once: no metadata, no pop-up, or an index without an element
// type. The methods that use the table test just this one pointer.
std::shared_ptr<ScriptElementTypeMetaData> HVScriptInspector::selectedElementMetaData() const
{
    const std::shared_ptr<ScriptMetaData> tables = metaData();
    const QString type = selectedElementType();
    return tables && !type.isNull() ? tables->metaDataForElementType(type) : nullptr;
}

// A missing pop-up or item counts as tag 0, which is the standard table's page.
int HVScriptInspector::selectedTag() const
{
    if (!popup)
        return 0;
    const platform::PopUpButtonCell::Item* item = popup->popUpCell()->itemAtIndex(popup->indexOfSelectedItem());
    return item ? item->tag : 0;
}

platform::TableView* HVScriptInspector::visibleTableView() const
{
    return selectedTag() != 0 ? balloonTableView.data() : standardTableView.data();
}

// The tag doubles as the page index of tabView. The reload is needed even when the page stays the
// same, since two types with tag 0 share one table view but have different rows.
void HVScriptInspector::selectType(QObject*)
{
    if (tabView)
        tabView->setCurrentIndex(selectedTag());
    reloadVisibleMetaData();
}

void HVScriptInspector::reloadVisibleMetaData()
{
    if (platform::TableView* table = visibleTableView())
        table->reloadData();
}

// The type is read from the pop-up again here, so the selection must not change between fetching a
// table and storing it, or the table would go under another type.
void HVScriptInspector::storeSelectedMetaData(const std::shared_ptr<ScriptElementTypeMetaData>& table) const
{
    if (const std::shared_ptr<ScriptMetaData> tables = metaData())
        tables->setMetaDataForElementType(table, selectedElementType());
}

void HVScriptInspector::addMatch(QObject*)
{
    const std::shared_ptr<ScriptElementTypeMetaData> table = selectedElementMetaData();
    if (!table)
        return;
    // The list is changed as a local copy, so the new tag counts only once setTags and the store
    // have run. The table supplies the tag itself, which lets one action serve plain keywords and
    // balloon tags.
    platform::ValueList tags = table->tags();
    tags.append(table->uniqueKeywordTag());
    table->setTags(tags);
    storeSelectedMetaData(table);
    reloadVisibleMetaData();
}

void HVScriptInspector::deleteMatch(QObject*)
{
    const std::shared_ptr<ScriptElementTypeMetaData> table = selectedElementMetaData();
    if (!table)
        return;
    platform::ValueList tags = table->tags();
    const platform::TableView* visible = visibleTableView();
    const int row = visible ? visible->selectedRow() : -1;
    // Without a visible table or a selected row, row is -1 and nothing is removed, yet the
    // unchanged list is still set and stored below. With 3 tags, rows 0 to 2 pass the test.
    if (row >= 0 && row < tags.size())
        tags.removeAt(row);
    table->setTags(tags);
    storeSelectedMetaData(table);
    reloadVisibleMetaData();
}

// ---- Data source

int HVScriptInspector::numberOfRowsInTableView(platform::TableView&)
{
    const std::shared_ptr<ScriptElementTypeMetaData> table = selectedElementMetaData();
    return table ? int(table->tags().size()) : 0;
}

platform::Value HVScriptInspector::objectValueForTableColumn(platform::TableView& tableView, const QString& columnIdentifier,
                                                             int row)
{
    // The asking table decides here, not the selected type.
    if (&tableView == standardTableView.data())
        return standardTableViewObjectValue(columnIdentifier, row);
    return balloonTableViewObjectValue(columnIdentifier, row);
}

void HVScriptInspector::setObjectValueForTableColumn(platform::TableView& tableView, const platform::Value& value,
                                                     const QString& columnIdentifier, int row)
{
    // An edit begun before the type changed ends in a table that no longer shows the
    // selected type's keywords: it would land in another table (a keyword string among
    // balloon tags), so it is dropped.
    if (&tableView != visibleTableView())
        return;
    if (&tableView == standardTableView.data())
        standardTableViewSetObjectValue(value, columnIdentifier, row);
    else
        balloonTableViewSetObjectValue(value, columnIdentifier, row);
}

platform::Value HVScriptInspector::standardTableViewObjectValue(const QString&, int row) const
{
    // The row is checked against the list as it is now, since the count the table view took
    // earlier may belong to another type or document.
    const std::shared_ptr<ScriptElementTypeMetaData> table = selectedElementMetaData();
    if (!table || row < 0 || row >= table->tags().size())
        return {};
    return table->tags().at(row);
}

void HVScriptInspector::standardTableViewSetObjectValue(const platform::Value& value, const QString&, int row)
{
    const std::shared_ptr<ScriptElementTypeMetaData> table = selectedElementMetaData();
    const QString keyword = trimmed(value);
    if (!table || keyword.isEmpty() || row < 0 || row >= table->tags().size())
        return;
    platform::ValueList tags = table->tags();
    tags[row] = keyword;
    table->setTags(tags);
    storeSelectedMetaData(table);
}

platform::Value HVScriptInspector::balloonTableViewObjectValue(const QString& columnIdentifier, int row) const
{
    const std::shared_ptr<ScriptElementTypeMetaData> table = selectedElementMetaData();
    if (!table || row < 0 || row >= table->tags().size())
        return {};
    const auto tag = table->tags().at(row).objectAs<BalloonMetaDataTag>();
    if (!tag)
        return {};
    // Only the keyword column is tested by name; whatever other column asks gets the subtype.
    if (columnIdentifier == KeywordColumnIdentifier)
        return tag->keywordTag();
    return platform::Value(tag->type());
}

void HVScriptInspector::balloonTableViewSetObjectValue(const platform::Value& value, const QString& columnIdentifier, int row)
{
    const std::shared_ptr<ScriptElementTypeMetaData> table = selectedElementMetaData();
    if (!table || row < 0 || row >= table->tags().size())
        return;
    platform::ValueList tags = table->tags();
    // A row whose value is not a BalloonMetaDataTag is left alone, as there is nothing to copy and
    // edit.
    const auto original = tags.at(row).objectAs<BalloonMetaDataTag>();
    if (!original)
        return;
    // Copies of the table share its tags: replace the row's tag, never change it.
    auto tag = platform::copyOf(*original);
    if (columnIdentifier == KeywordColumnIdentifier) {
        const QString keyword = trimmed(value);
        if (!keyword.isEmpty())
            tag->setKeywordTag(keyword);
    } else {
        tag->setType(value.toInt());
    }
    tags[row] = platform::Value(tag);
    table->setTags(tags);
    storeSelectedMetaData(table);
}
