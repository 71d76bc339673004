#pragma once

// The menu of extra commands an operator's extension offers. Commands are named as the
// action router names them ("smoothPath:").

#include <QList>
#include <QString>

class QAction;
class QObject;

class HVOperatorMenuInterface {
public:
    virtual ~HVOperatorMenuInterface() = default;

    // New menu items for the operator's actions; the caller owns them.
    virtual QList<QAction*> menuItems() = 0;
    virtual void showMenu() = 0;
    virtual bool canPerformAction(const QString& action, QObject* sender) = 0;
};
