#pragma once

// The names of the style notifications, posted through ZVNotificationCenter.

#include <QString>

// Object: the StyleDef. User info: "keyPath" (the key), "old" and "new" (the values before
// and after the write; the null placeholder stands for none).
inline const QString StyleValueWillChangeNotification = QStringLiteral("StyleValueWillChangeNotification");
inline const QString StyleValueChangedNotification = QStringLiteral("StyleValueChangedNotification");

// Object: the Stylesheet. User info: "style" (the StyleDef) and "type" (its style type).
// Added is posted after the insertion, removed before the removal.
inline const QString StylesheetAddedStyleNotification = QStringLiteral("StylesheetAddedStyleNotification");
inline const QString StylesheetRemovedStyleNotification = QStringLiteral("StylesheetRemovedStyleNotification");

// Object: the StyleDef whose "image" fragment changed (once its undo is recorded); no user info.
inline const QString FilterStyleChangedNotification = QStringLiteral("FilterStyleChangedNotification");

namespace ZVDodudModel {

// The user-info keys of the style value notifications.
inline const QString StyleKeyPathKey = QStringLiteral("keyPath");
inline const QString StyleOldValueKey = QStringLiteral("old");
inline const QString StyleNewValueKey = QStringLiteral("new");
// The user-info keys of the stylesheet notifications.
inline const QString StylesheetStyleKey = QStringLiteral("style");
inline const QString StylesheetTypeKey = QStringLiteral("type");

}  // namespace ZVDodudModel
