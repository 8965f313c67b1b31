#pragma once

#include <string>
#include <string_view>

#include "internal/app/url.h"

namespace tavo::encoder {

// True for trimmed text that parses as an http(s) link with a host.
bool IsURL(std::string_view text);

// True when the link's path ends in a direct-media or stream extension.
bool isDirectMediaURL(std::string_view text);

// The extension of a path's last element in lower case, with its dot; empty when it has none.
std::string pathExtension(std::string_view path);

// One of the sixteen file extensions downloaded as a plain file.
bool isDirectMediaExtension(std::string_view ext);

// A download name from the link's last path element, or empty for generic names.
std::string nameFromURL(const app::Url& url);

// The page's first title, entities replaced, trimmed, at most 80 characters.
std::string pageTitle(std::string_view html);

// Replaces &amp; &lt; &gt; &quot; &#39; &nbsp; in one pass.
std::string htmlUnescape(std::string_view text);

}  // namespace tavo::encoder
