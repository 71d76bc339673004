/*
 * Judges whether a host can be reached by asking the system for a route, and reports when the
 * answer changes. The factories store a host name or an address, getFlags turns it into flag bits
 * through flagsForAddress, and one of two rules, chosen by m_localWiFiRef, reduces the bits to 1
 * or 0. A started notifier wakes on kernel messages, reads the flags again and, if they differ
 * from the last ones, hands them through flagsChanged to ReachabilityCallback, which posts the
 * notification.
 */
#include <ZVFoundation/Services/ZVReachability.h>

#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <QAbstractEventDispatcher>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QSocketNotifier>
#include <QUdpSocket>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ZVFoundation;

// What a monitor watches: a host name, or else an address.
struct ZVReachability::Reference {
    // A non-empty name takes precedence: getFlags looks at the address only when this is empty.
    QString hostName;
    QHostAddress address;
};

// A netlink socket on the kernel's announcements of links, addresses and routes: any of
// them may change what is reachable.
struct ZVReachability::Notifier {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    // The flags last seen, against which each wake-up is compared.
    ZVReachabilityFlags last = 0;

    ~Notifier()
    {
        // The socket notifier watches fd, so it must go before the descriptor is closed. Left to
        // member destruction, it would outlive the close.
        notifier.reset();
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

// Documentation addresses (never assigned to a host): a route to them is the route to
// the Internet, so probing one tells whether a default route exists.
const QHostAddress kInternetProbeIPv4(QStringLiteral("198.51.100.1"));
const QHostAddress kInternetProbeIPv6(QStringLiteral("2001:db8::1"));
const QHostAddress kLinkLocalNetwork(QStringLiteral("169.254.0.0"));

bool isZero(const QHostAddress& address)
{
    return address.isEqual(QHostAddress(QHostAddress::AnyIPv4)) || address.isEqual(QHostAddress(QHostAddress::AnyIPv6));
}

// The flags of one address: reachable when the system can route to it (a UDP socket
// connects without sending anything), local when it is one of this host's addresses,
// direct when it lies on the network of the interface the route leaves through.
ZVReachabilityFlags flagsForAddress(const QHostAddress& address)
{
    const bool internet = isZero(address);
    const QHostAddress target = !internet ? address
                                : address.protocol() == QAbstractSocket::IPv6Protocol ? kInternetProbeIPv6
                                                                                      : kInternetProbeIPv4;
    QUdpSocket socket;
    // An application-wide proxy would otherwise take part, and the result would no longer describe
    // this host's own route.
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(target, 9);
    if (socket.state() != QAbstractSocket::ConnectedState && !socket.waitForConnected(1000))
        return 0;
    ZVReachabilityFlags flags = ZVReachabilityFlagReachable;
    // The target is only a probe here, so the local and direct bits would say nothing about the
    // Internet.
    if (internet)
        return flags;

    if (QNetworkInterface::allAddresses().contains(target))
        return flags | ZVReachabilityFlagIsLocalAddress | ZVReachabilityFlagIsDirect;
    // Connecting made the system choose a source address, which identifies the interface that the
    // route leaves through.
    const QHostAddress source = socket.localAddress();
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().isEqual(source, QHostAddress::TolerantConversion) && target.isInSubnet(entry.ip(), entry.prefixLength()))
                return flags | ZVReachabilityFlagIsDirect;
        }
    }
    return flags;
}

}  // namespace

ZVReachability::ZVReachability() : m_reachabilityRef(std::make_unique<Reference>()) {}

ZVReachability::~ZVReachability()
{
    stopNotifier();
}

std::shared_ptr<ZVReachability> ZVReachability::reachabilityWithHostName(const QString& hostName)
{
    if (hostName.trimmed().isEmpty())
        return nullptr;
    // Shared ownership matters beyond the return type: ReachabilityCallback gets the
    // notification's object from weak_from_this().
    auto monitor = std::make_shared<ZVReachability>();
    monitor->m_reachabilityRef->hostName = hostName.trimmed();
    return monitor;
}

std::shared_ptr<ZVReachability> ZVReachability::reachabilityWithAddress(const sockaddr* address)
{
    if (!address || (address->sa_family != AF_INET && address->sa_family != AF_INET6))
        return nullptr;
    QHostAddress host(address);
    if (host.isNull())
        return nullptr;
    auto monitor = std::make_shared<ZVReachability>();
    monitor->m_reachabilityRef->address = host;
    return monitor;
}

std::shared_ptr<ZVReachability> ZVReachability::reachabilityForInternetConnection()
{
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    // The zero address makes isZero true, so flagsForAddress probes for a default route instead of
    // connecting to it.
    zero.sin_addr.s_addr = htonl(INADDR_ANY);
    return reachabilityWithAddress(reinterpret_cast<const sockaddr*>(&zero));
}

std::shared_ptr<ZVReachability> ZVReachability::reachabilityForLocalWiFi()
{
    sockaddr_in linkLocal{};
    linkLocal.sin_family = AF_INET;
    // toIPv4Address returns host byte order, but the socket structure needs network order.
    linkLocal.sin_addr.s_addr = htonl(kLinkLocalNetwork.toIPv4Address());
    auto monitor = reachabilityWithAddress(reinterpret_cast<const sockaddr*>(&linkLocal));
    if (monitor)
        monitor->m_localWiFiRef = true;
    return monitor;
}

bool ZVReachability::getFlags(ZVReachabilityFlags* flags) const
{
    if (!m_reachabilityRef || !flags)
        return false;
    const Reference& ref = *m_reachabilityRef;
    if (ref.hostName.isEmpty()) {
        *flags = flagsForAddress(ref.address);
        return true;
    }
    // A name that does not resolve is not reachable; the flags were still read.
    *flags = 0;
    const QHostInfo info = QHostInfo::fromName(ref.hostName);
    // The first address with a route decides the flags and ends the search; if none has one, the
    // result stays 0.
    for (const QHostAddress& address : info.addresses()) {
        const ZVReachabilityFlags found = flagsForAddress(address);
        if (found & ZVReachabilityFlagReachable) {
            *flags = found;
            break;
        }
    }
    return true;
}

bool ZVReachability::startNotifier()
{
    if (m_notifier)
        return true;
    // A socket notifier is driven by the thread's event dispatcher, so without one no change would
    // be noticed.
    if (!QAbstractEventDispatcher::instance())
        return false;
    auto notifier = std::make_unique<Notifier>();
    // Non-blocking mode lets the reading loop below stop once the queue is empty instead of
    // hanging the event loop.
    notifier->fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (notifier->fd < 0)
        return false;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(notifier->fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return false;
    // The starting flags are read after the bind, so a change during the read leaves a message
    // waiting and is checked again later.
    if (!getFlags(&notifier->last))
        notifier->last = 0;
    notifier->notifier = std::make_unique<QSocketNotifier>(notifier->fd, QSocketNotifier::Read);
    // The pointer stays valid after the move into m_notifier, because only ownership moves. The
    // connection ends with the QSocketNotifier, which the same structure owns.
    Notifier* n = notifier.get();
    QObject::connect(n->notifier.get(), &QSocketNotifier::activated, n->notifier.get(), [this, n] {
        char buffer[8192];
        // The messages serve only as a wake-up and their contents are dropped. Emptying the queue
        // turns a burst of them into one check of the flags.
        while (::recv(n->fd, buffer, sizeof buffer, 0) > 0) {
        }
        ZVReachabilityFlags flags = 0;
        if (!getFlags(&flags) || flags == n->last)
            return;
        // Stored before reporting, so that if a handler runs a nested event loop, another message
        // with the same flags is not reported twice.
        n->last = flags;
        flagsChanged(flags);
    });
    m_notifier = std::move(notifier);
    return true;
}

void ZVReachability::stopNotifier()
{
    m_notifier.reset();
}

void ZVReachability::flagsChanged(ZVReachabilityFlags flags)
{
    ReachabilityCallback(flags, this);
}

int ZVReachability::currentReachabilityStatus() const
{
    ZVReachabilityFlags flags = 0;
    if (!getFlags(&flags))
        return 0;
    return m_localWiFiRef ? localWiFiStatusForFlags(flags) : networkStatusForFlags(flags);
}

bool ZVReachability::connectionRequired() const
{
    ZVReachabilityFlags flags = 0;
    return getFlags(&flags) && (flags & ZVReachabilityFlagConnectionRequired);
}

int ZVReachability::localWiFiStatusForFlags(ZVReachabilityFlags flags) const
{
    PrintReachabilityFlags(flags, "localWiFiStatusForFlags");
    const ZVReachabilityFlags both = ZVReachabilityFlagReachable | ZVReachabilityFlagIsDirect;
    // Both bits are needed: 0x20002 gives 1, while 0x2, a host reached through a gateway, gives 0.
    return (flags & both) == both ? 1 : 0;
}

int ZVReachability::networkStatusForFlags(ZVReachabilityFlags flags) const
{
    PrintReachabilityFlags(flags, "networkStatusForFlags");
    if (!(flags & ZVReachabilityFlagReachable))
        return 0;
    if (!(flags & ZVReachabilityFlagConnectionRequired))
        return 1;
    // Reachable with a connection required (0x6) gives 0. Adding the on-demand bit (0x26) gives 1,
    // and adding the intervention bit as well (0x36) gives 0 again.
    const bool automatic = flags & (ZVReachabilityFlagConnectionOnTraffic | ZVReachabilityFlagConnectionOnDemand);
    return automatic && !(flags & ZVReachabilityFlagInterventionRequired) ? 1 : 0;
}

namespace ZVFoundation {

void ReachabilityCallback(ZVReachabilityFlags, ZVReachability* monitor)
{
    if (!monitor)
        return;
    // The lock gives a null object when no shared_ptr owns the monitor.
    ZVNotificationCenter::defaultCenter().postNotificationName(kNetworkReachabilityChangedNotification,
                                                               monitor->weak_from_this().lock());
    // The status is read afresh rather than taken from the flags passed in, so a host-name monitor
    // resolves its name again here.
    ZV_INFO(QStringLiteral("Reachability changed to %1").arg(monitor->currentReachabilityStatus()));
}

void PrintReachabilityFlags(ZVReachabilityFlags flags, const char* comment)
{
    const auto bit = [flags](ZVReachabilityFlags f, char c) { return QChar::fromLatin1(flags & f ? c : '-'); };
    // Passing all the values in one arg call keeps a percent sign in the comment from being taken
    // as a placeholder. Flags 0x20002 print as "R ------d".
    ZV_DEBUG(QStringLiteral("Reachability Flag Status: %1 %2%3%4%5%6%7%8 %9")
                 .arg(bit(ZVReachabilityFlagReachable, 'R'), bit(ZVReachabilityFlagTransientConnection, 't'),
                      bit(ZVReachabilityFlagConnectionRequired, 'c'), bit(ZVReachabilityFlagConnectionOnTraffic, 'C'),
                      bit(ZVReachabilityFlagInterventionRequired, 'i'), bit(ZVReachabilityFlagConnectionOnDemand, 'D'),
                      bit(ZVReachabilityFlagIsLocalAddress, 'l'), bit(ZVReachabilityFlagIsDirect, 'd'),
                      QString::fromLatin1(comment ? comment : "")));
}

}  // namespace ZVFoundation
