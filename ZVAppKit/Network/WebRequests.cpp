#include <ZVAppKit/Network/WebRequests.h>

#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Workspace/Workspace.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <atomic>

namespace ZVAppKit {

namespace {

std::atomic<int> g_transferTimeoutMs{60000};

}  // namespace

bool isWebURL(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || scheme == u"http";
}

QUrl endpointURL(const QString& key, const QString& builtIn)
{
    QString text = platform::UserDefaults::standard().stringForKey(key).trimmed();
    if (text.isEmpty())
        text = builtIn;
    const QUrl url(text, QUrl::StrictMode);
    return isWebURL(url) ? url : QUrl();
}

QNetworkAccessManager& networkAccessManager()
{
    // Kept for the process: replies still running at exit die with it.
    static auto* manager = new QNetworkAccessManager();
    return *manager;
}

int transferTimeoutMs()
{
    return g_transferTimeoutMs.load();
}

void setTransferTimeoutMs(int milliseconds)
{
    g_transferTimeoutMs.store(milliseconds);
}

QNetworkRequest webRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs());
    // A redirect may only lead to another address of the same scheme or to https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

QString replyFailure(QNetworkReply* reply)
{
    if (!reply)
        return QStringLiteral("No request was made.");
    // An error page is no answer, whatever its body says.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        const int code = status.toInt();
        if (code < 200 || code > 299) {
            const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
            return reason.isEmpty()
                       ? QStringLiteral("The server answered with the HTTP status %1.").arg(code)
                       : QStringLiteral("The server answered with the HTTP status %1 (%2).").arg(code).arg(reason);
        }
    }
    switch (reply->error()) {
    case QNetworkReply::NoError:
        return {};
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        // Requests the kit cancels itself are let go of before they finish, so a
        // cancelled one that reports is one the transfer time-out ended.
        return QStringLiteral("The request timed out.");
    default:
        return reply->errorString();
    }
}

bool openWebPage(const QUrl& url)
{
    if (!isWebURL(url))
        return false;
    return platform::Workspace::openURL(url);
}

}  // namespace ZVAppKit
