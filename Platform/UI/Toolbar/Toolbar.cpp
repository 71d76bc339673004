#include <Platform/UI/Toolbar/Toolbar.h>

#include <QAction>
#include <QVariant>

namespace platform {

Toolbar::Toolbar(const QString& identifier, QWidget* parent) : QToolBar(parent), m_identifier(identifier)
{
    setObjectName(identifier);
    setMovable(false);
    setDisplayMode(ToolbarDisplayModeDefault);
    setSizeMode(ToolbarSizeModeDefault);
}

void Toolbar::setDisplayMode(int mode)
{
    m_displayMode = mode;
    switch (mode) {
    case ToolbarDisplayModeIconOnly: setToolButtonStyle(Qt::ToolButtonIconOnly); break;
    case ToolbarDisplayModeLabelOnly: setToolButtonStyle(Qt::ToolButtonTextOnly); break;
    default: setToolButtonStyle(Qt::ToolButtonTextUnderIcon); break;
    }
}

void Toolbar::setSizeMode(int mode)
{
    m_sizeMode = mode;
    const int side = mode == ToolbarSizeModeSmall ? 24 : 32;
    setIconSize(QSize(side, side));
}

namespace {

constexpr const char* kItemIdentifierProperty = "platform.itemIdentifier";

}  // namespace

QString Toolbar::itemIdentifier(const QAction* item)
{
    return item ? item->property(kItemIdentifierProperty).toString() : QString();
}

void Toolbar::setItemIdentifier(QAction* item, const QString& identifier)
{
    if (item)
        item->setProperty(kItemIdentifierProperty, identifier);
}

}  // namespace platform
