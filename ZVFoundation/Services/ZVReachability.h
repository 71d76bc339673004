#pragma once

// A network reachability monitor of a host name or an address. "Reachable" means that
// the name resolves and that the system has a route to the address: nothing is sent to
// the host. Reading the flags of a host-name monitor resolves the name, which may block.
//
// startNotifier watches the system's network configuration from the current thread's
// event loop and, when the monitor's flags change, posts
// kNetworkReachabilityChangedNotification with the monitor as its object.

#include <Platform/Core/Object.h>

#include <QString>

#include <cstdint>
#include <memory>

struct sockaddr;

using ZVReachabilityFlags = std::uint32_t;

// The flag bits, with the platform's values.
enum : ZVReachabilityFlags {
    ZVReachabilityFlagTransientConnection = 1u << 0,
    ZVReachabilityFlagReachable = 1u << 1,
    ZVReachabilityFlagConnectionRequired = 1u << 2,
    ZVReachabilityFlagConnectionOnTraffic = 1u << 3,
    ZVReachabilityFlagInterventionRequired = 1u << 4,
    ZVReachabilityFlagConnectionOnDemand = 1u << 5,
    ZVReachabilityFlagIsLocalAddress = 1u << 16,
    ZVReachabilityFlagIsDirect = 1u << 17,
};

inline const QString kNetworkReachabilityChangedNotification = QStringLiteral("kNetworkReachabilityChangedNotification");

class ZVReachability : public platform::Object {
public:
    // Null for an empty name or an address that is neither IPv4 nor IPv6.
    static std::shared_ptr<ZVReachability> reachabilityWithHostName(const QString& hostName);
    static std::shared_ptr<ZVReachability> reachabilityWithAddress(const sockaddr* address);
    // The zero IPv4 address: whether there is a route to the Internet at all.
    static std::shared_ptr<ZVReachability> reachabilityForInternetConnection();
    // The link-local network 169.254.0.0, judged by the link-local rule.
    static std::shared_ptr<ZVReachability> reachabilityForLocalWiFi();

    ZVReachability();
    ~ZVReachability() override;

    bool startNotifier();
    void stopNotifier();

    // 1 reachable, 0 not (also when the flags cannot be read).
    int currentReachabilityStatus() const;
    bool connectionRequired() const;
    // 1 when the flags are reachable and direct.
    int localWiFiStatusForFlags(ZVReachabilityFlags flags) const;
    // 1 when reachable and no connection is required, or the connection is made on
    // traffic or on demand without user intervention.
    int networkStatusForFlags(ZVReachabilityFlags flags) const;

    // The monitor's current flags; false when they cannot be read.
    bool getFlags(ZVReachabilityFlags* flags) const;

    // Called by the notifier with the new flags.
    void flagsChanged(ZVReachabilityFlags flags);

private:
    struct Reference;
    struct Notifier;

    bool m_localWiFiRef = false;
    std::unique_ptr<Reference> m_reachabilityRef;
    std::unique_ptr<Notifier> m_notifier;
};

namespace ZVFoundation {

// The change callback of a started notifier: posts the notification and logs the new
// status.
void ReachabilityCallback(ZVReachabilityFlags flags, ZVReachability* monitor);
// The DEBUG line "Reachability Flag Status: R tcCiDld comment" ("-" for a flag not set).
void PrintReachabilityFlags(ZVReachabilityFlags flags, const char* comment);

}  // namespace ZVFoundation
