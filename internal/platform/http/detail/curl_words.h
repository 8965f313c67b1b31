#pragma once

#include <string>
#include <string_view>

namespace tavo::http::detail {

// libcurl's error buffer, in Chinese for the person who reads the failure: the shapes libcurl 7.88 writes for
// connect, lookup, time-out, early close, reset and certificate failures, with the host, port and byte counts
// kept. A text already said by the error's kind ("Couldn't connect to server") becomes empty; a shape not in
// the table is returned as it stands, so nothing of the cause is lost.
std::string curlWordsInChinese(std::string_view text);

}  // namespace tavo::http::detail
