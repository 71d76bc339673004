#pragma once

// The platform's toolbar: a Qt tool bar with the platform's display and size modes.
// Its items are actions whose commands go through the action router; they are
// validated when the focus moves (ActionRouter::watchToolbar).

#include <QString>
#include <QToolBar>

namespace platform {

class Toolbar;

// The platform's display modes and size modes, by their numbers.
enum : int {
    ToolbarDisplayModeDefault = 0,
    ToolbarDisplayModeIconAndLabel = 1,
    ToolbarDisplayModeIconOnly = 2,
    ToolbarDisplayModeLabelOnly = 3,
};
enum : int { ToolbarSizeModeDefault = 0, ToolbarSizeModeRegular = 1, ToolbarSizeModeSmall = 2 };

// The toolbar's delegate. Further optional requests are separate interfaces the
// delegate may also implement (the toolbar asks by a cast whether it does).
class ToolbarDelegate {
public:
    virtual ~ToolbarDelegate() = default;
};

class Toolbar : public QToolBar {
public:
    explicit Toolbar(const QString& identifier, QWidget* parent = nullptr);

    const QString& identifier() const { return m_identifier; }
    ToolbarDelegate* delegate() const { return m_delegate; }
    void setDelegate(ToolbarDelegate* delegate) { m_delegate = delegate; }

    int displayMode() const { return m_displayMode; }
    // Icons with labels, icons only or labels only (the default: icons with labels).
    virtual void setDisplayMode(int mode);
    int sizeMode() const { return m_sizeMode; }
    // 32-point icons, or 24 for the small size.
    virtual void setSizeMode(int mode);

    // The item identifier of a toolbar item (one of the toolbar's actions); empty for
    // an action without one.
    static QString itemIdentifier(const QAction* item);
    static void setItemIdentifier(QAction* item, const QString& identifier);

private:
    QString m_identifier;
    ToolbarDelegate* m_delegate = nullptr;
    int m_displayMode = ToolbarDisplayModeDefault;
    int m_sizeMode = ToolbarSizeModeDefault;
};

}  // namespace platform
