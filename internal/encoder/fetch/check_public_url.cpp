/*
 * Checks that a task link may be fetched from this computer. The link is cleaned and parsed first.
 * A host written as an IP address is judged directly. Any other host is resolved, and every
 * address it resolves to must be public.
 */
#include "internal/encoder/fetch/check_public_url.h"

#include "internal/app/public_address.h"
#include "internal/app/task_url.h"
#include "internal/app/url.h"
#include "internal/encoder/fetch/host_resolver.h"

namespace tavo::encoder {

Error CheckPublicURL(const Context::Ptr& ctx, std::string_view link) {
  auto clean = app::CleanTaskURL(link);
  if (!clean.ok()) return clean.error();
  auto u = app::Url::parse(*clean);
  if (!u.ok()) return Error("只支持 http / https 链接");
  std::string host = u->hostname();
  // An IP literal needs no lookup: it alone decides.
  if (auto ip = app::IpAddress::parse(host))
    return app::IsPublicIP(*ip) ? Error() : Error("不能下载内网地址的视频");
  auto addresses = resolveHost(ctx, host);
  if (!addresses.ok()) {
    // When the context has ended, its error is returned instead of a resolver failure it caused.
    if (ctx->done()) return ctx->err();
    return Error::wrap("域名解析失败：", addresses.error());
  }
  // A host that resolves to no address is refused rather than passed.
  if (addresses->empty()) return Error("域名解析不到地址");
  // One private address among many refuses the whole host.
  for (const auto& ip : *addresses)
    if (!app::IsPublicIP(ip)) return Error("这个域名指向内网地址，不能下载");
  return {};
}

}  // namespace tavo::encoder
