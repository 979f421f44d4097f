// libcurl, which only the lobby client's HTTP calls use, opened by the first call rather
// than at process start. Its header gives the types; the functions are called through the
// table below.
#pragma once

// Plain function declarations: the table's members take the functions' own names.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "platform/sys/shared_lib.h"

namespace plat {

#define VX_CURL_CALLS(X)                                                                                          \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_cleanup) X(curl_easy_setopt) X(curl_easy_perform)          \
    X(curl_easy_getinfo) X(curl_easy_strerror) X(curl_multi_init) X(curl_multi_cleanup) X(curl_multi_add_handle) \
    X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_info_read)

struct HttpLibs {
    VX_CURL_CALLS(VX_LIBRARY_FUNCTION_SLOT)
};

// The library, loaded and globally initialised by the first call. Null when it is missing:
// that is written once to standard error, and every lobby call then fails as one without
// an answer does.
const HttpLibs* Http_Libs();

}  // namespace plat
