/*
 * A small HTTP server for tests, with strict parsers for what clients send and helpers that keep
 * the event loop turning. accept() takes a connection, receive() collects bytes until one whole
 * request is there, records it and sends the next answer set for its path with serve(). Answers
 * and their counters are kept per path, and each connection carries one request. The server has no
 * thread of its own, so it makes progress only while the caller's event loop runs; waitUntil() and
 * pump() see to that.
 */
#include "WebServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace nettest {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// These are the characters RFC 3986 lets stand unescaped; plain ASCII ranges keep the locale out
// of it.
bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
           || c == '~';
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A percent-encoded value, strictly; null when it is not one.
std::optional<QString> decodeStrict(const QByteArray& text)
{
    // The text is checked before decoding because fromPercentEncoding() lets malformed escapes
    // through. "a%20b" passes, while "a b", "a+b" and the cut-off "a%2" give null; a bare "@" is
    // accepted as well.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
                return std::nullopt;
            i += 2;
        } else if (!isUnreserved(c) && c != '@') {
            return std::nullopt;
        }
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(text);
    const QString decoded = QString::fromUtf8(bytes);
    // fromUtf8() replaces invalid bytes, so encoding again shows the loss: "%FF" becomes U+FFFD,
    // which encodes as three other bytes.
    if (decoded.toUtf8() != bytes)
        return std::nullopt;   // not UTF-8
    return decoded;
}

}  // namespace

// One request in the making: bytes gather in the buffer over several reads, and done makes later
// bytes ignored. The QPointer turns null when the socket is deleted.
struct WebServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool done = false;
};

WebServer::WebServer() : m_server(std::make_unique<QTcpServer>())
{
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    // Port 0 lets the system choose a free port, which url() reads back, so servers in parallel
    // test runs do not collide.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("web server: cannot listen");
    QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] { accept(); });
}

WebServer::~WebServer()
{
    for (auto& c : m_connections) {
        if (c->socket) {
            // Signals are cut first, so that abort() cannot call back into a server that is being
            // destroyed.
            c->socket->disconnect();
            c->socket->abort();
        }
    }
}

// Setting a path again replaces its answers and restarts its counter, so the next request gets the
// first of the new answers.
void WebServer::serve(const QByteArray& path, QList<Answer> answers)
{
    m_answers[path] = std::move(answers);
    m_served[path] = 0;
}

QUrl WebServer::url(const QByteArray& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->serverPort()).arg(QString::fromLatin1(path)));
}

qint64 WebServer::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch() - m_startMs;
}

// Matches the path without its query, and keeps the order of arrival.
QList<Request> WebServer::requestsFor(const QByteArray& path) const
{
    QList<Request> found;
    for (const Request& r : m_requests) {
        if (r.path == path)
            found.append(r);
    }
    return found;
}

void WebServer::accept()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is drained.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        // The connection lives on the heap, so this pointer stays valid when the list of
        // connections grows.
        Connection* c = connection.get();
        m_connections.push_back(std::move(connection));
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, c] { receive(*c); });
        // Bytes may have arrived before readyRead was connected and would then raise no further
        // signal, so they are read at once.
        receive(*c);
    }
}

// Runs again for each chunk and returns early until the headers, and then the body, are complete.
// Nothing is recorded or answered for a partial request.
void WebServer::receive(Connection& connection)
{
    if (connection.done || !connection.socket)
        return;
    connection.buffer += connection.socket->readAll();
    const qsizetype headerEnd = connection.buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = connection.buffer.left(headerEnd).split('\n');
    // value() gives an empty array for a missing word, so a short request line ends up with an
    // empty method or target instead of an out-of-range access.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    // "/a?b=c" splits into the path "/a" and the query "b=c"; without a question mark the query
    // stays unset.
    const qsizetype question = request.target.indexOf('?');
    request.path = question < 0 ? request.target : request.target.left(question);
    if (question >= 0)
        request.query = request.target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // A missing header counts as 0, so a request without a body is complete at the blank line.
    // With the headers ending at 100 and a length of 20, 124 bytes are needed, 4 of them for the
    // blank line.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (connection.buffer.size() < headerEnd + 4 + length)
        return;
    connection.done = true;
    request.body = connection.buffer.mid(headerEnd + 4, length);
    request.receivedAtMs = nowMs();
    m_requests.append(request);

    Answer answer{404, "not here", "text/plain"};
    if (auto found = m_answers.find(request.path); found != m_answers.end() && !found->second.isEmpty()) {
        int& served = m_served[request.path];
        // The last answer repeats: with two answers, requests one and two get them in turn, and
        // the third uses min(2, 1) = 1, the second again. A path that is unknown or has an empty
        // list gets the 404.
        answer = found->second.value(std::min<qsizetype>(served, found->second.size() - 1));
        ++served;
    }
    QPointer<QTcpSocket> socket = connection.socket;
    // The reply may run after receive() has returned and the client has gone, so it holds copies
    // and checks the socket first.
    auto respond = [socket, answer] {
        if (!socket)
            return;
        if (answer.drop) {
            socket->abort();
            return;
        }
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
        response += "Content-Type: " + answer.contentType + "\r\n";
        response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        response += "Connection: close\r\n\r\n" + answer.body;
        socket->write(response);
        // Closes only after the pending bytes are written, so the response still goes out whole.
        socket->disconnectFromHost();
    };
    // The socket is the timer's context, so a delayed answer is dropped if the socket is deleted
    // first.
    if (answer.delayMs > 0)
        QTimer::singleShot(answer.delayMs, socket, respond);
    else
        respond();
}

// Accepts one exact layout: CR LF and the delimiter first, one Content-Disposition line per part,
// and a closing delimiter followed by CR LF and nothing else. Parts come back in order, duplicates
// included. On failure the result is null and the reason goes to error, if given.
std::optional<QList<std::pair<QByteArray, QByteArray>>> parseMultipart(const QByteArray& body, const QByteArray& boundary,
                                                                       QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<QList<std::pair<QByteArray, QByteArray>>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QByteArray delimiter = "\r\n--" + boundary;
    const QByteArray headerStart = "Content-Disposition: form-data; name=\"";
    if (!body.startsWith(delimiter + "\r\n"))
        return fail(QStringLiteral("the body does not open with CR LF and the delimiter"));
    qsizetype at = delimiter.size() + 2;
    QList<std::pair<QByteArray, QByteArray>> parts;
    for (;;) {
        if (body.mid(at, headerStart.size()) != headerStart)
            return fail(QStringLiteral("part %1 has another header").arg(parts.size()));
        at += headerStart.size();
        const qsizetype nameEnd = body.indexOf("\"\r\n\r\n", at);
        if (nameEnd < 0)
            return fail(QStringLiteral("part %1 has no end of its header").arg(parts.size()));
        const QByteArray name = body.mid(at, nameEnd - at);
        // The search above runs to the first quote followed by a blank line, so a further
        // attribute or header line would end up inside the name; a quote or line break there gives
        // it away.
        if (name.contains('"') || name.contains('\r') || name.contains('\n'))
            return fail(QStringLiteral("part %1 has more than one header line").arg(parts.size()));
        // Skips the closing quote and two CR LF pairs, 1 + 4 = 5 bytes.
        at = nameEnd + 5;
        // The delimiter begins with CR LF, so the line break before it is not part of the value.
        const qsizetype end = body.indexOf(delimiter, at);
        if (end < 0)
            return fail(QStringLiteral("part %1 is not closed").arg(QString::fromUtf8(name)));
        parts.append({name, body.mid(at, end - at)});
        at = end + delimiter.size();
        if (body.mid(at) == "--\r\n")
            return parts;
        if (body.mid(at, 2) != "\r\n")
            return fail(QStringLiteral("the delimiter after %1 is followed by something else").arg(QString::fromUtf8(name)));
        at += 2;
    }
}

// Each pair must have exactly one "=": "a=" gives an empty value, while "a", "a=b=c" and an empty
// query fail. Order and repeated keys are kept.
std::optional<QList<std::pair<QString, QString>>> parseQuery(const QByteArray& query, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<QList<std::pair<QString, QString>>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QList<std::pair<QString, QString>> pairs;
    for (const QByteArray& pair : query.split('&')) {
        const QList<QByteArray> sides = pair.split('=');
        if (sides.size() != 2)
            return fail(QStringLiteral("\"%1\" is not one key and one value").arg(QString::fromLatin1(pair)));
        const auto key = decodeStrict(sides[0]);
        const auto value = decodeStrict(sides[1]);
        if (!key || !value)
            return fail(QStringLiteral("\"%1\" holds a character that must be escaped").arg(QString::fromLatin1(pair)));
        pairs.append({*key, *value});
    }
    return pairs;
}

// The condition is tested before the clock, so one that already holds returns true without running
// any events, even with a time-out of 0.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() returns as soon as nothing is pending, so the short sleep keeps the loop
        // from spinning.
        QThread::msleep(2);
    }
    return true;
}

// Runs events for the whole time with no early exit, which suits a check that something does not
// happen.
void pump(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

}  // namespace nettest
