/*
 * Lays out toolbar items as icons with labels and carries drags between strips as MIME data.
 * startDrag packs the content through mimeData; the receiving strip unpacks it in takeDrop and
 * reports it through onDrop. Back in the source strip, onDragOff is called for a toolbar item that
 * no strip took. The two ends share g_dropTaken, cleared before the drag runs and set by takeDrop.
 * The strip never changes its own rows on a drop; the callbacks' owner does that.
 */
#include <Platform/UI/Toolbar/ToolbarItemStrip.h>

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace platform {

namespace {

// Kept above Qt::UserRole, clear of the roles Qt uses for text, icon and tooltip.
constexpr int kIdentifierRole = Qt::UserRole + 1;

// Whether a strip took the drop of the drag in progress (one drag at a time).
bool g_dropTaken = false;

}  // namespace

ToolbarItemStrip::ToolbarItemStrip(Role role, QWidget* parent) : QListWidget(parent), m_role(role)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(role == Role::AllowedItems);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(false);
    setSpacing(4);
    setIconSize(QSize(32, 32));
    setWordWrap(true);
    setSelectionMode(role == Role::ToolbarItems ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    // Must follow setMovement: choosing Static there switches off dragging and the viewport's
    // drops.
    setDragEnabled(true);
    setAcceptDrops(role != Role::DefaultSet);
    viewport()->setAcceptDrops(role != Role::DefaultSet);
    setDropIndicatorShown(role == Role::ToolbarItems);
    setDragDropMode(role == Role::DefaultSet ? QAbstractItemView::DragOnly : QAbstractItemView::DragDrop);
    // The allowed items wrap and scroll downwards; the other two strips stay on one line and
    // scroll sideways.
    setHorizontalScrollBarPolicy(role == Role::AllowedItems ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(role == Role::AllowedItems ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Only the toolbar's row takes the keyboard (Delete removes its current item).
    setFocusPolicy(role == Role::ToolbarItems ? Qt::StrongFocus : Qt::NoFocus);
}

void ToolbarItemStrip::addItemRow(const QString& identifier, const QString& label, const QIcon& icon)
{
    // Passing the list as parent appends the item and gives the list ownership.
    auto* item = new QListWidgetItem(icon, label, this);
    item->setData(kIdentifierRole, identifier);
    item->setToolTip(label);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    item->setSizeHint(QSize(72, 64));
}

QString ToolbarItemStrip::identifierAt(int row) const
{
    // item() returns null for a row out of range, -1 included, which gives an empty identifier.
    const QListWidgetItem* it = item(row);
    return it ? it->data(kIdentifierRole).toString() : QString();
}

QStringList ToolbarItemStrip::identifiers() const
{
    QStringList list;
    for (int row = 0; row < count(); ++row)
        list.append(identifierAt(row));
    return list;
}

QStringList ToolbarItemStrip::mimeTypes() const
{
    return {ItemMimeType, DefaultSetMimeType};
}

QMimeData* ToolbarItemStrip::mimeData(const QList<QListWidgetItem*>& items) const
{
    auto* data = new QMimeData();
    // The set travels as a whole, whichever rows the view passes in.
    if (m_role == Role::DefaultSet) {
        data->setData(DefaultSetMimeType, identifiers().join(QLatin1Char('\n')).toUtf8());
        return data;
    }
    if (items.isEmpty())
        return data;
    delete data;
    // Only a row of the toolbar is a position to move from; -1 makes the receiver insert a new
    // item.
    const int source = m_role == Role::ToolbarItems ? row(items.first()) : -1;
    return mimeDataForItem(items.first()->data(kIdentifierRole).toString(), source);
}

QMimeData* ToolbarItemStrip::mimeDataForItem(const QString& identifier, int sourceRow)
{
    auto* data = new QMimeData();
    // Row 2 holding NSToolbarPrintItem is sent as that identifier, a line break and 2.
    data->setData(ItemMimeType, (identifier + QLatin1Char('\n') + QString::number(sourceRow)).toUtf8());
    return data;
}

ToolbarItemStrip::DraggedItem ToolbarItemStrip::draggedItemFrom(const QMimeData* data)
{
    DraggedItem dragged;
    if (!data)
        return dragged;
    if (data->hasFormat(DefaultSetMimeType)) {
        dragged.defaultSet = true;
        dragged.valid = true;
        return dragged;
    }
    // Data without this format reads as empty and splits into one part, so it is rejected, as is
    // an identifier that itself contains a line break.
    const QStringList parts = QString::fromUtf8(data->data(ItemMimeType)).split(QLatin1Char('\n'));
    if (parts.size() != 2 || parts[0].isEmpty())
        return dragged;
    bool ok = false;
    dragged.sourceRow = parts[1].toInt(&ok);
    dragged.identifier = parts[0];
    dragged.valid = ok;
    return dragged;
}

int ToolbarItemStrip::insertionRowAt(const QPoint& point) const
{
    for (int r = 0; r < count(); ++r) {
        const QRect rect = visualItemRect(item(r));
        // The left half of an item inserts before it, the right half moves on to the next. For an
        // item from x 4 to 75 the centre is 39, so 30 gives its row and 50 does not.
        if (point.x() < rect.center().x() && point.y() < rect.bottom())
            return r;
    }
    return count();
}

void ToolbarItemStrip::startDrag(Qt::DropActions)
{
    // The default set allows no selection, so its first item stands in for the drag picture; an
    // empty strip starts no drag.
    QListWidgetItem* current = m_role == Role::DefaultSet ? item(0) : currentItem();
    if (!current)
        return;
    // Read before exec, since a drop handled during the drag may rebuild this strip and delete the
    // current item.
    const int source = row(current);
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData({current}));
    drag->setPixmap(current->icon().pixmap(iconSize()));
    g_dropTaken = false;
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // An item of the toolbar dropped anywhere but on a strip leaves the toolbar.
    if (m_role == Role::ToolbarItems && !g_dropTaken && onDragOff)
        onDragOff(source);
}

void ToolbarItemStrip::dragEnterEvent(QDragEnterEvent* event)
{
    const DraggedItem dragged = draggedItemFrom(event->mimeData());
    if (dragged.valid && m_role != Role::DefaultSet)
        event->acceptProposedAction();
    else
        event->ignore();
}

// Accepts anywhere in the strip, gaps included, since insertionRowAt has an answer for every
// point.
void ToolbarItemStrip::dragMoveEvent(QDragMoveEvent* event)
{
    const DraggedItem dragged = draggedItemFrom(event->mimeData());
    if (dragged.valid && m_role != Role::DefaultSet)
        event->acceptProposedAction();
    else
        event->ignore();
}

// The base class is not called, so Qt inserts no rows of its own.
void ToolbarItemStrip::dropEvent(QDropEvent* event)
{
    if (!takeDrop(event->mimeData(), event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

bool ToolbarItemStrip::takeDrop(const QMimeData* data, const QPoint& point)
{
    const DraggedItem dragged = draggedItemFrom(data);
    if (!dragged.valid || m_role == Role::DefaultSet)
        return false;
    // Set even without a handler. A toolbar item dropped on the allowed items is thus removed
    // once, by onDrop, and not again by onDragOff.
    g_dropTaken = true;
    if (onDrop)
        onDrop(dragged, insertionRowAt(point));
    return true;
}

}  // namespace platform
