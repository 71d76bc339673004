#pragma once

// The category under which an observer registers with ZVNotificationCenter, made from
// the full name of the registering function (pass __PRETTY_FUNCTION__):
//
// - a method's name gives its class: "void HVDodudView::awakeFromNib()" and
//   "-[HVDodudView(Drawing) awakeFromNib]" both give "HVDodudView";
// - a plain function gives the text from the first blank up to its parameters:
//   "void cleanThreadContext(void)" gives " cleanThreadContext".
//
// With a suffix the category is "<that text>:<suffix>".

#include <QString>

QString ZVNotificationCategory(const char* functionName, const QString& suffix = QString());
