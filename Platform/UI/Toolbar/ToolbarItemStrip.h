#pragma once

// One row of toolbar items in the customisation palette: the allowed items (drag
// sources that stay), the default set (dragged as a whole), or the toolbar's present
// items (drop target: items come in from the palette, move along, and go when dragged
// out or back into the palette). The strip only carries the drags; the palette decides
// what a drop does.
//
// Main thread only.

#include <QListWidget>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

class ToolbarItemStrip : public QListWidget {
public:
    enum class Role { AllowedItems, DefaultSet, ToolbarItems };

    // What a drag carries: the identifier and the strip row it came from (-1 from the
    // allowed items), or the default set.
    struct DraggedItem {
        QString identifier;
        int sourceRow = -1;
        bool defaultSet = false;
        bool valid = false;
    };
    inline static const QString ItemMimeType = QStringLiteral("application/x-platform-toolbar-item");
    inline static const QString DefaultSetMimeType = QStringLiteral("application/x-platform-toolbar-default-set");

    explicit ToolbarItemStrip(Role role, QWidget* parent = nullptr);

    Role role() const { return m_role; }
    // Rows: one per identifier, with the label and icon given.
    void addItemRow(const QString& identifier, const QString& label, const QIcon& icon);
    QString identifierAt(int row) const;
    QStringList identifiers() const;

    static DraggedItem draggedItemFrom(const QMimeData* data);
    // What a drag of one item carries (`sourceRow` -1 for an allowed item).
    static QMimeData* mimeDataForItem(const QString& identifier, int sourceRow);
    // A drop of the data at the point (viewport coordinates), as dropEvent takes it;
    // false when the strip takes no such drop.
    bool takeDrop(const QMimeData* data, const QPoint& point);
    // The row a drop at the point (viewport coordinates) inserts before.
    int insertionRowAt(const QPoint& point) const;

    // Told of a drop on this strip (the drag's content and the insertion row).
    std::function<void(const DraggedItem&, int row)> onDrop;
    // Told when a drag of one of this strip's rows is over: whether a strip took it.
    std::function<void(int row)> onDragOff;

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Role m_role;
};

}  // namespace platform
