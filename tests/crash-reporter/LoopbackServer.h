#pragma once

// An HTTP server on 127.0.0.1 for the upload tests. It takes one request per
// connection, parses the crash-report form strictly, and answers each request with the
// next status of its list (the last one repeats); a status of 0 never answers. A form
// that is not exactly the expected layout is answered with 400.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace crashtest {

// The four parts of the crash-report form, as received.
struct CrashReportForm {
    QByteArray logfile;
    QByteArray description;
    QByteArray contactname;
    QByteArray emailaddress;
};

// Parses the form strictly: the fixed boundary, the line break before the first
// delimiter, the four parts with their exact headers in order, the closing delimiter and
// nothing after it. Null with `error` set when the body is anything else.
std::optional<CrashReportForm> parseCrashReportForm(const QByteArray& body, QString* error = nullptr);

struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers;   // names in lower case
    QByteArray body;
    qint64 receivedAtMs = 0;                 // on the server's clock
    std::optional<CrashReportForm> form;
    QString formError;
};

class LoopbackServer {
public:
    explicit LoopbackServer(QList<int> statuses = {200});
    ~LoopbackServer();

    quint16 port() const;
    QString authority() const;   // "127.0.0.1:<port>"
    qint64 nowMs() const;        // the clock of receivedAtMs
    void close();

    const QList<ReceivedRequest>& requests() const { return m_requests; }
    // Connections that opened with a TLS handshake; they are closed at once.
    int tlsHandshakes() const { return m_tlsHandshakes; }

private:
    struct Connection;
    void accept();
    void receive(Connection& connection);

    std::unique_ptr<QTcpServer> m_server;
    QList<int> m_statuses;
    QList<ReceivedRequest> m_requests;
    std::vector<std::unique_ptr<Connection>> m_connections;
    qint64 m_startMs = 0;
    int m_tlsHandshakes = 0;
};

// Runs the event loop until `condition` holds or `timeoutMs` pass; answers the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

}  // namespace crashtest
