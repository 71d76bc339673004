// The document warnings panel: hidden until the first toggle, the table's values by
// column identifier (empty for a key a warning lacks), clearing, and the resolve button:
// gone from the base class's panel, kept by a subclass that resolves the selected row.

#include <ZVAppKit/Warnings/ZVDocumentWarningsController.h>
#include <ZVAppKit/ZVAppKitInitialize.h>

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives a warnings controller through its table and buttons and reads its members directly. Two
// helpers serve the tests: one builds a warning as a key/value map, the other finds a button in
// the panel by its caption. The controller's vector of warnings is the data and the table shows it
// row by row, so code that edits the vector reloads the table afterwards. The last test uses a
// subclass that starts the loading of its panel from its own constructor, so that its overrides
// take part in it.
platform::ValueMap warning(const QString& type, const QString& description)
{
    platform::ValueMap w;
    w.insert(QStringLiteral("type"), type);
    // Null and empty differ here: QString() leaves the key out altogether, while an empty but
    // non-null string would be stored. The missing-key case in the table test depends on this.
    if (!description.isNull())
        w.insert(QStringLiteral("description"), description);
    return w;
}

QPushButton* buttonTitled(QWidget& panel, const QString& title)
{
    // findChildren() searches nested widgets too, so the button's place in the panel's layout
    // doesn't matter. The text must match exactly, and the panel keeps ownership of the result.
    for (QPushButton* button : panel.findChildren<QPushButton*>())
        if (button->text() == title)
            return button;
    return nullptr;
}

TEST(DocumentWarnings, HiddenUntilToggledAndAnEmptyTable)
{
    ZVAppKitInitialize();
    ZVDocumentWarningsController controller({});
    ASSERT_NE(controller._documentWarningsPanel, nullptr);
    ASSERT_NE(controller._documentWarningsTable, nullptr);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(controller._documentWarningsTable->numberOfRows(), 0);
    EXPECT_EQ(controller._documentWarningsTable->columnIdentifier(0), QStringLiteral("type"));
    EXPECT_EQ(controller._documentWarningsTable->columnIdentifier(1), QStringLiteral("description"));

    controller.toggleVisibility();
    EXPECT_TRUE(controller.isVisible());
    controller.toggleVisibility();
    EXPECT_FALSE(controller.isVisible());
    controller.toggleVisibility();
    // The third toggle left the panel shown, so closing is tried on a visible panel.
    controller.close();
    EXPECT_EQ(controller._documentWarningsPanel, nullptr);   // the panel went with the file
    // Asked with the panel pointer already null, which isVisible() has to cope with.
    EXPECT_FALSE(controller.isVisible());
}

TEST(DocumentWarnings, TheTableShowsEachWarningByColumnAndClears)
{
    ZVAppKitInitialize();
    std::vector<platform::ValueMap> warnings = {
        warning(QStringLiteral("Missing Image"), QStringLiteral("The picture “Panel 3.psd” could not be found.")),
        warning(QStringLiteral("Missing Font"), QString()),
    };
    ZVDocumentWarningsController controller(warnings);
    warnings.clear();   // the controller keeps its own copy
    platform::TableView& table = *controller._documentWarningsTable;
    ASSERT_EQ(table.numberOfRows(), 2);
    EXPECT_EQ(table.textAt(0, 0), QStringLiteral("Missing Image"));
    EXPECT_EQ(table.textAt(0, 1), QStringLiteral("The picture “Panel 3.psd” could not be found."));
    EXPECT_EQ(table.textAt(1, 0), QStringLiteral("Missing Font"));
    EXPECT_EQ(table.textAt(1, 1), QString());   // a key the warning lacks: an empty cell
    // Row 0 exists but has no such key; on the next line the key is known but row 7 is past the
    // two rows. Both must give a nil value.
    EXPECT_TRUE(controller.objectValueForTableColumn(table, QStringLiteral("imageFile"), 0).isNil());
    EXPECT_TRUE(controller.objectValueForTableColumn(table, QStringLiteral("type"), 7).isNil());

    QPushButton* clear = buttonTitled(*controller._documentWarningsPanel, QStringLiteral("Clear"));
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(table.numberOfRows(), 0);
    EXPECT_TRUE(controller.warnings().empty());
}

TEST(DocumentWarnings, TheBaseClassHasNoResolveButton)
{
    ZVAppKitInitialize();
    ZVDocumentWarningsController controller({warning(QStringLiteral("Missing Image"), QStringLiteral("x"))});
    EXPECT_EQ(controller._resolveWarningButton, nullptr);
    EXPECT_EQ(buttonTitled(*controller._documentWarningsPanel, QStringLiteral("Resolve")), nullptr);
}

// What the application's subclass does: keeps the button, enables it for rows with a
// picture record and resolves the selected warning.
class FindImageWarnings : public ZVDocumentWarningsController, public platform::TableViewDelegate {
public:
    // DeferLoading keeps the base constructor from loading the panel. Virtual calls made during
    // base construction don't reach this class, so loading there would miss the overrides below;
    // the body loads once they are in force.
    explicit FindImageWarnings(std::vector<platform::ValueMap> warnings)
        : ZVDocumentWarningsController(std::move(warnings), DeferLoading{})
    {
        loadWarningsPanel();
    }
    bool shouldRevealResolveWarningButton() const override { return true; }
    void awakeFromNib() override
    {
        ZVDocumentWarningsController::awakeFromNib();
        _documentWarningsTable->setAllowsEmptySelection(false);
        _documentWarningsTable->setDelegate(this);
        // The button can be used here because shouldRevealResolveWarningButton() returns true;
        // with the base class's answer the pointer is null.
        _resolveWarningButton->setText(QStringLiteral("Find Image"));
        // Called by hand so that the button matches the initial selection: with "Note" in row 0,
        // which has no imageFile, it starts disabled.
        tableViewSelectionDidChange(*_documentWarningsTable);
    }
    void tableViewSelectionDidChange(platform::TableView& table) override
    {
        const int row = table.selectedRow();
        // The row is tested first because a negative one, meaning no selection, would turn into a
        // huge index when cast to size_t.
        _resolveWarningButton->setEnabled(row >= 0 && warnings()[std::size_t(row)].contains(QStringLiteral("imageFile")));
    }
    void resolveWarning(QObject*) override
    {
        const int row = _documentWarningsTable->selectedRow();
        // Read before the erase, which destroys the map. The row isn't tested here: the button is
        // enabled only while a row with an imageFile is selected.
        resolved.push_back(warnings()[std::size_t(row)].value(QStringLiteral("imageFile")).toString());
        warnings().erase(warnings().begin() + row);
        _documentWarningsTable->reloadData();
    }
    ~FindImageWarnings() override
    {
        // The table holds a plain pointer to this object as its delegate, so it is cleared before
        // the object goes. The pointer is tested because close() may already have taken the panel
        // away.
        if (_documentWarningsTable)
            _documentWarningsTable->setDelegate(nullptr);
    }
    QStringList resolved;
};

TEST(DocumentWarnings, ASubclassKeepsTheButtonAndResolvesTheSelectedWarning)
{
    ZVAppKitInitialize();
    platform::ValueMap missing = warning(QStringLiteral("Missing Image"), QStringLiteral("“inks.tif” is missing."));
    missing.insert(QStringLiteral("imageFile"), QStringLiteral("inks.tif"));
    // The order matters: row 0, selected at first, lacks the imageFile key and row 1 has it, so
    // moving the selection must switch the button from disabled to enabled.
    FindImageWarnings controller({warning(QStringLiteral("Note"), QStringLiteral("Old file")), missing});
    QPushButton* button = controller._resolveWarningButton;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Find Image"));
    EXPECT_EQ(controller._documentWarningsTable->selectedRow(), 0);   // no empty selection
    EXPECT_FALSE(button->isEnabled());

    controller._documentWarningsTable->selectRow(1);
    EXPECT_TRUE(button->isEnabled());
    // Nothing has shown the panel so far; it comes up first so that the click goes to a visible
    // button.
    controller._documentWarningsPanel->orderFront();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(controller.resolved, QStringList{QStringLiteral("inks.tif")});
    ASSERT_EQ(controller._documentWarningsTable->numberOfRows(), 1);
    EXPECT_EQ(controller._documentWarningsTable->textAt(0, 0), QStringLiteral("Note"));
    controller.close();
}

}  // namespace
