# Engine endpoint hosts ("host" or "host:port"). The defaults are the stand-in's
# default loopback ports; KORVI_*_HOST environment variables override them at run time.
set(KORVI_TESTBED_HTTP_PORT 18080 CACHE STRING "Stand-in plain HTTP port")
set(KORVI_TESTBED_HTTPS_PORT 18443 CACHE STRING "Stand-in general web-service port")
set(KORVI_TESTBED_IPV4_PORT 18444 CACHE STRING "Stand-in IPv4-only web-service port")
set(KORVI_TESTBED_IPV6_PORT 18445 CACHE STRING "Stand-in IPv6-only web-service port")
set(KORVI_TESTBED_CHECK_PORT 18446 CACHE STRING "Stand-in infrastructure-check port")

set(KORVI_WEB_SERVICE_HOST "localhost:${KORVI_TESTBED_HTTPS_PORT}" CACHE STRING "General web-service host")
set(KORVI_WEB_SERVICE_IPV4_HOST "127.0.0.1:${KORVI_TESTBED_IPV4_PORT}" CACHE STRING "IPv4-only web-service host")
set(KORVI_WEB_SERVICE_IPV6_HOST "[::1]:${KORVI_TESTBED_IPV6_PORT}" CACHE STRING "IPv6-only web-service host")
set(KORVI_INFRA_CHECK_HOST "127.0.0.1:${KORVI_TESTBED_CHECK_PORT}" CACHE STRING "Infrastructure-check host")

configure_file(${PROJECT_SOURCE_DIR}/cmake/endpoints.h.in ${PROJECT_BINARY_DIR}/generated/korvi_build/endpoints.h @ONLY)
