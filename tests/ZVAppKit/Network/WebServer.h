#pragma once

// An HTTP server on 127.0.0.1 for the tests of the dialogs that talk to the network. It
// serves fixed answers by path (a property list, a picture, an error page), each answer
// with a status, an optional delay and the choice to drop the connection instead, and
// records every request: method, target, headers and body. Paths without an answer get
// 404. Strict parsers for the bodies and queries the dialogs send live beside it.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nettest {

struct Answer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/plain";
    int delayMs = 0;      // before the answer is written
    bool drop = false;    // the connection is closed without an answer
};

struct Request {
    QByteArray method;
    QByteArray target;   // as on the request line: path and query
    QByteArray path;
    QByteArray query;    // without "?"; null when there is none
    QMap<QByteArray, QByteArray> headers;   // names in lower case
    QByteArray body;
    qint64 receivedAtMs = 0;                // on the server's clock
};

class WebServer {
public:
    WebServer();
    ~WebServer();

    // The answers for the path, one per request in turn; the last one repeats.
    void serve(const QByteArray& path, QList<Answer> answers);
    QUrl url(const QByteArray& path) const;   // http://127.0.0.1:<port><path>
    qint64 nowMs() const;

    const QList<Request>& requests() const { return m_requests; }
    QList<Request> requestsFor(const QByteArray& path) const;

private:
    struct Connection;
    void accept();
    void receive(Connection& connection);

    std::unique_ptr<QTcpServer> m_server;
    std::map<QByteArray, QList<Answer>> m_answers;
    std::map<QByteArray, int> m_served;
    QList<Request> m_requests;
    std::vector<std::unique_ptr<Connection>> m_connections;
    qint64 m_startMs = 0;
};

// The parts of multipart form data with the boundary, each (name, value), when the body
// is exactly: CR LF and the delimiter, parts with the one header line
// 'Content-Disposition: form-data; name="…"' and an empty line, the closing delimiter
// and CR LF, nothing after. Null with `error` set otherwise.
std::optional<QList<std::pair<QByteArray, QByteArray>>> parseMultipart(const QByteArray& body, const QByteArray& boundary,
                                                                       QString* error = nullptr);

// The pairs of a query, percent-decoded as UTF-8, when every pair is "key=value" made
// only of unreserved characters, "@" and well-formed escapes (a raw "+" is refused: it
// would read as a blank on many servers). Null with `error` set otherwise.
std::optional<QList<std::pair<QString, QString>>> parseQuery(const QByteArray& query, QString* error = nullptr);

// Runs the event loop until `condition` holds or `timeoutMs` pass; answers the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
// Runs the event loop for the time.
void pump(int milliseconds);

}  // namespace nettest
