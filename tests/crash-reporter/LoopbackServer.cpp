/*
 * A small HTTP server on the loopback address that records each request, checks its body as a
 * crash-report form and answers with a status chosen by the test. It runs on the caller's thread:
 * accept() and receive() are called from Qt events, so a test has to keep processing them, which
 * waitUntil() does while it waits. Bytes gather in a Connection until the request is complete;
 * then it is parsed, stored and answered, and the connection is closed.
 */
#include "LoopbackServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

namespace crashtest {

namespace {

// Ten dashes belong to the boundary itself; the delimiter in the body puts two more before it.
const QByteArray boundary = "----------0xKhTmLbOuNdArY";

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

}  // namespace

// Strict on purpose of comparison: the four parts must come in the table's order with exactly
// these headers. On failure the result is empty and `error`, which may be null, receives the
// reason.
std::optional<CrashReportForm> parseCrashReportForm(const QByteArray& body, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<CrashReportForm> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QByteArray delimiter = "\r\n--" + boundary;
    const struct {
        const char* name;
        QByteArray headers;
        QByteArray CrashReportForm::*field;
    } parts[] = {
        {"logfile",
         "Content-Disposition: form-data; name=\"logfile\"; filename=\"CreatedByTumblewire\"\r\n"
         "Content-Type: application/octet-stream\r\n\r\n",
         &CrashReportForm::logfile},
        {"description", "Content-Disposition: form-data; name=\"description\"\r\n\r\n", &CrashReportForm::description},
        {"contactname", "Content-Disposition: form-data; name=\"contactname\"\r\n\r\n", &CrashReportForm::contactname},
        {"emailaddress", "Content-Disposition: form-data; name=\"emailaddress\"\r\n\r\n", &CrashReportForm::emailaddress},
    };

    if (!body.startsWith(delimiter + "\r\n"))
        return fail(QStringLiteral("the body does not open with CRLF and the delimiter"));
    // The delimiter is 29 bytes long and its line break 2, so the first part's headers start at
    // 31.
    qsizetype at = delimiter.size() + 2;
    CrashReportForm form;
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        if (body.mid(at, parts[i].headers.size()) != parts[i].headers)
            return fail(QStringLiteral("part %1 (%2) has other headers").arg(i).arg(QLatin1StringView(parts[i].name)));
        at += parts[i].headers.size();
        // A field runs to the next delimiter, so it may hold line breaks of its own, as a report
        // does.
        const qsizetype end = body.indexOf(delimiter, at);
        if (end < 0)
            return fail(QStringLiteral("part %1 is not closed").arg(QLatin1StringView(parts[i].name)));
        form.*parts[i].field = body.mid(at, end - at);
        at = end + delimiter.size();
        // After the fourth part the delimiter must be followed by two dashes and a line break,
        // after the others by the line break alone.
        const bool last = i + 1 == std::size(parts);
        const QByteArray after = last ? QByteArray("--\r\n") : QByteArray("\r\n");
        if (body.mid(at, after.size()) != after)
            return fail(QStringLiteral("the delimiter after %1 is followed by something else").arg(QLatin1StringView(parts[i].name)));
        at += after.size();
    }
    if (at != body.size())
        return fail(QStringLiteral("%1 bytes after the closing delimiter").arg(body.size() - at));
    return form;
}

// `done` is set once the request is complete or refused; whatever arrives later is ignored.
struct LoopbackServer::Connection {
    QTcpSocket* socket = nullptr;
    QByteArray buffer;
    bool done = false;
};

LoopbackServer::LoopbackServer(QList<int> statuses) : m_server(std::make_unique<QTcpServer>()), m_statuses(std::move(statuses))
{
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    // Port 0 lets the system pick a free port, so tests running side by side do not collide.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("loopback server: cannot listen");
    QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] { accept(); });
}

LoopbackServer::~LoopbackServer()
{
    for (auto& c : m_connections) {
        if (c->socket)
            c->socket->abort();
    }
}

quint16 LoopbackServer::port() const
{
    return m_server->serverPort();
}

QString LoopbackServer::authority() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

qint64 LoopbackServer::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch() - m_startMs;
}

// Stops new connections only; those already accepted go on. port() gives 0 afterwards, so take
// authority() before closing.
void LoopbackServer::close()
{
    m_server->close();
}

void LoopbackServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        // The Connection is on the heap, so this pointer stays valid when m_connections grows.
        Connection* c = connection.get();
        m_connections.push_back(std::move(connection));
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, c] { receive(*c); });
        // Data may have come before readyRead was connected, and no signal would follow for it.
        receive(*c);
    }
}

void LoopbackServer::receive(Connection& connection)
{
    if (connection.done)
        return;
    connection.buffer += connection.socket->readAll();
    // A TLS handshake record begins with byte 0x16, which no HTTP method does. It is counted and
    // cut off without being recorded as a request.
    if (connection.buffer.startsWith('\x16')) {
        connection.done = true;
        ++m_tlsHandshakes;
        connection.socket->abort();
        return;
    }
    const qsizetype headerEnd = connection.buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    ReceivedRequest request;
    const QList<QByteArray> lines = connection.buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // The names were stored in lower case for this lookup. A missing length reads as 0, so the
    // request is complete at the end of its headers.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (connection.buffer.size() < headerEnd + 4 + length)
        return;
    connection.done = true;
    request.body = connection.buffer.mid(headerEnd + 4, length);
    request.receivedAtMs = nowMs();
    request.form = parseCrashReportForm(request.body, &request.formError);

    // The last status repeats: with {500, 200} the first request gets 500 and all later ones 200.
    // An empty list gives index -1 and so the default, 200.
    int status = m_statuses.value(std::min<qsizetype>(m_requests.size(), m_statuses.size() - 1), 200);
    if (!request.form && status != 0)
        status = 400;
    m_requests.append(request);
    // Status 0 means no answer: the request is recorded and the connection left open, so the
    // client is kept waiting.
    if (status == 0)
        return;
    const QByteArray page = status == 200 ? QByteArray("received") : QByteArray("<html><body>error</body></html>");
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    response += "Content-Type: text/html\r\nContent-Length: " + QByteArray::number(page.size()) + "\r\n";
    response += "Connection: close\r\n\r\n" + page;
    connection.socket->write(response);
    connection.socket->disconnectFromHost();
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace crashtest
