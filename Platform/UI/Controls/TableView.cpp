/*
 * Shows a data source's rows through a Qt table view, with a small adapter model in between that
 * stores only the columns. Reading a cell, counting rows and committing an edit all go through
 * that model to the data source, so nothing needs syncing but the view, which reloadData refreshes
 * by resetting the model. Selection changes pass through one handler, set up in the constructor,
 * that first restores a row if an empty selection is not allowed and then tells the delegate.
 */
#include <Platform/UI/Controls/TableView.h>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <vector>

namespace platform {

class TableView::Model : public QAbstractTableModel {
public:
    explicit Model(TableView& table) : m_table(table) {}

    struct Column {
        QString identifier;
        QString title;
    };
    // The position here is the model's column number; the data source is given the identifier
    // instead.
    std::vector<Column> columns;

    int rowCount(const QModelIndex& parent) const override
    {
        // The table is flat: a valid parent is a cell, and cells have no children.
        if (parent.isValid() || !m_table.m_dataSource)
            return 0;
        // A negative answer counts as no rows, so a source that returns -1 gives 0.
        return std::max(0, m_table.m_dataSource->numberOfRowsInTableView(m_table));
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(columns.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid() || !m_table.m_dataSource)
            return {};
        const Value value =
            m_table.m_dataSource->objectValueForTableColumn(m_table, columns[std::size_t(index.column())].identifier, index.row());
        // Nil becomes an empty string, so an editor opened on the cell starts with empty text.
        return value.isNilOrNull() ? QString() : value.toString();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        // Edit triggers alone open no editor: the view also checks this flag for the cell.
        if (m_table.m_editable && index.isValid())
            flags |= Qt::ItemIsEditable;
        return flags;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid() || !m_table.m_editable || !m_table.m_dataSource)
            return false;
        // The edit reaches the source as text, whatever type of value it supplied for the cell.
        // The source may drop rows while it handles this call, which is why the row is checked
        // against a fresh count afterwards.
        m_table.m_dataSource->setObjectValueForTableColumn(m_table, Value(value.toString()),
                                                           columns[std::size_t(index.column())].identifier, index.row());
        // The data source may have kept, changed or refused the text: show what it holds.
        if (index.row() < rowCount(QModelIndex()))
            emit dataChanged(index, index);
        return true;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(columns.size()))
            return {};
        return columns[std::size_t(section)].title;
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    void insertColumn(Column column)
    {
        // Columns are only appended. With two present, the new one is announced as first and last
        // index 2, before the vector grows.
        const int at = int(columns.size());
        beginInsertColumns(QModelIndex(), at, at);
        columns.push_back(std::move(column));
        endInsertColumns();
    }

private:
    TableView& m_table;
};

TableView::TableView(QWidget* parent) : QTableView(parent), m_model(new Model(*this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setAlternatingRowColors(true);
    setShowGrid(false);
    // setModel installs a new selection model, so this connection has to come after it. Row 0 is
    // selected before the delegate is told, so a delegate that asks for selectedRow() finds a row.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_allowsEmptySelection && selectedRow() < 0 && numberOfRows() > 0)
            selectRow(0);
        if (m_delegate)
            m_delegate->tableViewSelectionDidChange(*this);
    });
}

TableView::~TableView()
{
    // Neither object is owned, so both are just forgotten; from here on the model counts zero
    // rows.
    m_dataSource = nullptr;
    m_delegate = nullptr;
}

void TableView::addTableColumn(const QString& identifier, const QString& title, int width)
{
    m_model->insertColumn(Model::Column{identifier, title});
    // A width of 0 keeps the header's default. The new column is the last one, hence the count
    // minus one.
    if (width > 0)
        setColumnWidth(numberOfColumns() - 1, width);
}

int TableView::numberOfColumns() const
{
    return int(m_model->columns.size());
}

QString TableView::columnIdentifier(int column) const
{
    return column >= 0 && column < numberOfColumns() ? m_model->columns[std::size_t(column)].identifier : QString();
}

void TableView::setDataSource(TableViewDataSource* dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

void TableView::reloadData()
{
    m_model->reset();
    // A model reset drops the selection without emitting selectionChanged, so the handler does not
    // run and the first row must be selected here.
    if (!m_allowsEmptySelection && numberOfRows() > 0)
        selectRow(0);
}

int TableView::numberOfRows() const
{
    return m_model->rowCount(QModelIndex());
}

QString TableView::textAt(int row, int column) const
{
    // A row or column out of range gives an invalid index, for which data() returns nothing and
    // the text is empty.
    return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

void TableView::setEditable(bool flag)
{
    m_editable = flag;
    setEditTriggers(flag ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed
                         : QAbstractItemView::NoEditTriggers);
}

bool TableView::editColumn(int column, int row)
{
    if (!m_editable || row < 0 || row >= numberOfRows() || column < 0 || column >= numberOfColumns())
        return false;
    const QModelIndex cell = m_model->index(row, column);
    setCurrentIndex(cell);
    edit(cell);
    // edit() returns nothing, so the view's state tells whether an editor really opened.
    return state() == QAbstractItemView::EditingState;
}

int TableView::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void TableView::selectRow(int row)
{
    // A row out of range, such as -1, means "select none". Where that is not allowed, the request
    // is ignored and the current row stays.
    if (row < 0 || row >= numberOfRows()) {
        if (m_allowsEmptySelection)
            clearSelection();
        return;
    }
    QTableView::selectRow(row);
}

void TableView::setAllowsEmptySelection(bool flag)
{
    m_allowsEmptySelection = flag;
    if (!flag && selectedRow() < 0 && numberOfRows() > 0)
        selectRow(0);
}

}  // namespace platform
