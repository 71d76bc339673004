#pragma once

// What the kit's dialogs that talk to the maker's servers share: which addresses they
// may open or fetch (http and https only), their endpoints as settings, one access
// manager on the main thread, the transfer time-out, and what counts as an answer.

#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace ZVAppKit {

// Whether the URL is a valid http or https address with a host: the only ones the kit
// fetches or hands to the browser.
bool isWebURL(const QUrl& url);

// The endpoint named by the user default `key` when that is set (a string), else
// `builtIn`; an empty URL when the result is not a web URL.
QUrl endpointURL(const QString& key, const QString& builtIn);

// The kit's access manager, made on first use. Main thread only.
QNetworkAccessManager& networkAccessManager();

// A request gives up when nothing arrives for this long (60 s unless set).
int transferTimeoutMs();
void setTransferTimeoutMs(int milliseconds);

// A request to the URL with the transfer time-out.
QNetworkRequest webRequest(const QUrl& url);

// Why a finished reply is not an answer: the network error, or an HTTP status outside
// 200 to 299; empty when it is one.
QString replyFailure(QNetworkReply* reply);

// Opens a web URL in the user's browser; false, and nothing opened, for any other URL.
bool openWebPage(const QUrl& url);

}  // namespace ZVAppKit
