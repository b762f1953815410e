#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "network/http/ip_address.h"
#include "network/http/request_options.h"
#include "network/http/socket_connection.h"
#include "runtime/util/url.h"

namespace korvi::network::http {

using util::Url;

class ConnectionLease;
class HttpConnectionPool;

// The holder's side of a lease: while bound, it and the lease's owner point at each other.
using LeaseSlot = std::shared_ptr<ConnectionLease>;

// The URL text from the scheme to the end of the authority, exactly as written.
std::string connectionKeyText(Url const& url);

// One pooled connection (or a one-off one outside any pool) and the request holding it.
class ConnectionLease {
public:
    ConnectionLease(std::shared_ptr<SocketConnection> connection, HttpConnectionPool* pool);
    ConnectionLease(ConnectionLease const&) = delete;
    ConnectionLease& operator=(ConnectionLease const&) = delete;

    static void bind(LeaseSlot& slot, std::shared_ptr<ConnectionLease> const& lease);
    // Idle again when it has a connection (the slot keeps its pointer: the
    // holder is ending); an entry without a connection leaves its pool.
    static void release(LeaseSlot& slot);
    // Leaves the pool for good; holders sharing the connection keep it open until they drop it.
    static void discard(std::shared_ptr<ConnectionLease> const& lease);

    LeaseSlot* owner() const { return m_owner; }
    std::shared_ptr<SocketConnection> const& connection() const { return m_connection; }
    void setConnection(std::shared_ptr<SocketConnection> connection) { m_connection = std::move(connection); }
    HttpConnectionPool* pool() const { return m_pool; }

private:
    friend class HttpConnectionPool;

    LeaseSlot* m_owner = nullptr;
    HttpConnectionPool* m_pool;
    std::string m_keyText;
    IpFamily m_family = IpFamily::Unspecified;
    std::shared_ptr<SocketConnection> m_connection;
};

// Binds a lease to one attempt for as long as it lives. Unless the attempt
// settled it, the destructor discards it, so a frame that an exception left
// (or that was destroyed while suspended) never leaves the lease pointing at
// a slot that is gone.
class LeaseHold {
public:
    explicit LeaseHold(std::shared_ptr<ConnectionLease> lease);
    LeaseHold(LeaseHold const&) = delete;
    LeaseHold& operator=(LeaseHold const&) = delete;
    ~LeaseHold();

    // Back to idle in its pool (out of it when it has no connection).
    void release();
    void discard();
    std::shared_ptr<ConnectionLease> const& lease() const { return m_lease; }

private:
    LeaseSlot m_slot;
    std::shared_ptr<ConnectionLease> m_lease;
    bool m_settled = false;
};

// At most one keep-alive connection per scheme, authority and IP family.
// Used from one event-loop thread only.
class HttpConnectionPool {
public:
    HttpConnectionPool() = default;
    HttpConnectionPool(HttpConnectionPool const&) = delete;
    HttpConnectionPool& operator=(HttpConnectionPool const&) = delete;
    virtual ~HttpConnectionPool();

    // The calling thread's pool, destroyed when the thread ends.
    static HttpConnectionPool& threadDefault();

    // Family 0 on either side matches any family. An idle entry whose socket
    // reports Closed, has unread bytes or was closed by the peer is dropped
    // and not returned.
    std::shared_ptr<ConnectionLease> find(std::string_view keyText, IpFamily family);
    std::shared_ptr<ConnectionLease> insert(Url const& url, IpFamily family);
    void attachConnection(ConnectionLease& lease, Url const& url, HttpRequestOptions& options);
    virtual std::shared_ptr<SocketConnection> createConnection(std::string const& scheme, HttpRequestOptions& options);

    size_t size() const { return m_leases.size(); }
    // Every entry, idle or leased, in the pool's key order.
    std::vector<std::shared_ptr<ConnectionLease>> leases() const;

private:
    friend class ConnectionLease;

    std::multimap<std::string, std::shared_ptr<ConnectionLease>, std::less<>>::iterator locate(std::string_view keyText,
                                                                                               IpFamily family);
    void erase(ConnectionLease const& lease);

    std::multimap<std::string, std::shared_ptr<ConnectionLease>, std::less<>> m_leases;
};

// Hands every new connection to a callback that may wrap or replace it.
class ConfiguredConnectionPool : public HttpConnectionPool {
public:
    using Configure = std::function<std::shared_ptr<SocketConnection>(std::shared_ptr<SocketConnection>)>;

    explicit ConfiguredConnectionPool(Configure configure) : m_configure(std::move(configure)) {}

    std::shared_ptr<SocketConnection> createConnection(std::string const& scheme, HttpRequestOptions& options) override;

private:
    Configure m_configure;
};

}  // namespace korvi::network::http
