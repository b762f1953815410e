#pragma once

#include <functional>
#include <string>

#include "runtime/util/key_mask.h"

namespace korvi::util {

// Hosts ("host" or "host:port") the engine talks to: the build's defaults, each
// replaced by its environment variable when that is set and not empty.
struct EndpointHosts {
    std::string webService;      // KORVI_WEB_SERVICE_HOST
    std::string webServiceIpv4;  // KORVI_WEB_SERVICE_IPV4_HOST
    std::string webServiceIpv6;  // KORVI_WEB_SERVICE_IPV6_HOST
    std::string infraCheck;      // KORVI_INFRA_CHECK_HOST
};

// Gives the value of an environment variable, or nullptr when it is unset.
using EnvironmentLookup = std::function<char const*(char const*)>;

// The process's hosts, read from the environment once, on first use.
EndpointHosts const& endpointHosts();

// The masked envelope key (web-service key id 40) and engine database key: the
// build's, or the raw key given as 64 hex digits in KORVI_ENVELOPE_KEY or
// KORVI_DATABASE_KEY, masked when read. The envelope key may also come as the
// SHA-256 of KORVI_SERVICE_KEY_TEXT, the text the web service knows the key by;
// KORVI_ENVELOPE_KEY goes first. Read once, on first use; unmask with unmaskKey.
Key32 const& envelopeKeyMasked();
Key32 const& databaseKeyMasked();

EndpointHosts readEndpointHosts(EnvironmentLookup const& lookup);

// The masked key from `variable`, or `builtIn` when it is unset or empty. A value that
// is not 64 hex digits is refused with a note on the standard error stream that never
// repeats the value.
Key32 readMaskedKey(EnvironmentLookup const& lookup, char const* variable, Key32 const& builtIn);
// The masked envelope key from KORVI_ENVELOPE_KEY, else from KORVI_SERVICE_KEY_TEXT,
// else `builtIn`.
Key32 readEnvelopeKeyMasked(EnvironmentLookup const& lookup, Key32 const& builtIn);

}  // namespace korvi::util
