#pragma once

// Additions to URLs: values of query and fragment variables.

#include <QString>
#include <QUrl>

namespace ZVAdditions {

// Cloud storage does not exist here: false.
bool isUbiquitous(const QUrl& url);

// The value of the variable `name` in the URL's query ("a=1&b=2") or fragment, with its
// percent escapes decoded as UTF-8; the first match wins; a null string when none.
QString valueForQueryVariable(const QUrl& url, const QString& name);
QString valueForFragmentVariable(const QUrl& url, const QString& name);
QString valueForVariableInString(const QString& name, const QString& text);

}  // namespace ZVAdditions
