#pragma once

// The comic's notification, posted through ZVNotificationCenter with the comic as
// object and no user info whenever its page format (size or margins) was applied.

#include <QString>

inline const QString DodudChangedNotification = QStringLiteral("DodudChangedNotification");
