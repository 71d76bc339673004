#pragma once

// The names of the element notifications, posted through ZVNotificationCenter with the
// element as object, and of the transaction editing opens around geometry edits.

#include <QString>

// Before the first open change of a model key of an element on a page. User info:
// { "details": the key }.
inline const QString ElementWillChangeNotification = QStringLiteral("ElementWillChangeNotification");
// After the last open change of that key closes (user info as above); also posted
// without user info when a value of the element's style changed.
inline const QString ElementChangedNotification = QStringLiteral("ElementChangedNotification");
inline const QString ElementChangedNotificationDetails = QStringLiteral("details");

// The transaction around changes of an element's geometry: its end drops the cached
// styled extent.
inline const QString kHVElementTransactionExtent = QStringLiteral("kHVElementTransactionExtent");
