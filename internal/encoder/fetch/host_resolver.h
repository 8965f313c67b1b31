#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "internal/app/ip_address.h"
#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"

namespace tavo::encoder {

// Every IPv4 and IPv6 address of a host name through the system resolver, given up after
// `limit` or when the context ends; the error holds the resolver's own text.
Result<std::vector<app::IpAddress>> resolveHost(const Context::Ptr& ctx, const std::string& host,
                                                std::chrono::milliseconds limit = std::chrono::seconds(15));

}  // namespace tavo::encoder
