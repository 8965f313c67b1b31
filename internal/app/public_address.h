#pragma once

#include <string>
#include <string_view>

#include "internal/app/ip_address.h"
#include "internal/platform/base/error.h"

namespace tavo::app {

// True for addresses of the public Internet: not loopback, private, link-local, multicast,
// unspecified, broadcast, shared (100.64.0.0/10) or benchmarking (198.18.0.0/15) space. IPv4
// addresses inside IPv4-mapped and NAT64 (64:ff9b::/96) IPv6 addresses are tested as IPv4.
bool IsPublicIP(const IpAddress& ip);

// The check of every connection a public-only download makes, with the numeric "host:port" about
// to be dialled: nothing for a public address, else an error naming the host.
Error publicDialControl(std::string_view network, std::string_view address);

// "localhost" and names ending in ".local", ".internal" or ".lan", in any case.
bool isLocalHostName(std::string_view host);

// Splits "host:port" or "[v6]:port" as dial addresses are written.
Error splitHostPort(std::string_view address, std::string& host, std::string& port);

}  // namespace tavo::app
