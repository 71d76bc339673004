#pragma once

// The platform's table: rows of values under columns named by identifiers. The rows
// come from a data source that is asked again at reloadData; the table keeps no values
// of its own. Single selection of whole rows; the delegate hears of selection changes.
// An editable table edits a cell in place (a double click, F2, or typing on the
// selected row); the edited text goes to the data source when the editor commits, and
// the cell then shows what the data source answers.
//
// Main thread only.

#include <Platform/Core/Value.h>

#include <QString>
#include <QTableView>

namespace platform {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfRowsInTableView(TableView& tableView) = 0;
    // The value shown at the row in the column of the identifier (nil: an empty cell).
    virtual Value objectValueForTableColumn(TableView& tableView, const QString& columnIdentifier, int row) = 0;
    // The text a cell edit committed (a string value); the data source may ignore it.
    virtual void setObjectValueForTableColumn(TableView& /*tableView*/, const Value& /*value*/,
                                              const QString& /*columnIdentifier*/, int /*row*/)
    {
    }
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void tableViewSelectionDidChange(TableView& tableView) = 0;
};

class TableView : public QTableView {
public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    void addTableColumn(const QString& identifier, const QString& title, int width = 0);
    int numberOfColumns() const;
    QString columnIdentifier(int column) const;

    // Not owned; null clears.
    TableViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TableViewDelegate* delegate) { m_delegate = delegate; }

    // Asks the data source for every row again.
    void reloadData();
    int numberOfRows() const;
    // What a cell shows: the value's text, empty for nil.
    QString textAt(int row, int column) const;

    // Whether cells can be edited (off by default).
    bool isEditable() const { return m_editable; }
    void setEditable(bool flag);
    // Opens the cell's editor, as a double click would; false when the table is not
    // editable or there is no such cell.
    bool editColumn(int column, int row);

    // -1 for none.
    int selectedRow() const;
    void selectRow(int row);
    // Whether a click may leave no row selected (the default).
    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool flag);

private:
    class Model;
    Model* m_model;
    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_delegate = nullptr;
    bool m_allowsEmptySelection = true;
    bool m_editable = false;
};

}  // namespace platform
