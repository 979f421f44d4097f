// Loading libcurl on first use.
#include "platform/http/http_libs.h"

namespace plat {
namespace {

bool Load(HttpLibs* libs) {
    VX_BIND_LIBRARY(libs, VX_CURL_CALLS, "libcurl.so.4");
    libs->curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
}

}  // namespace

const HttpLibs* Http_Libs() { return Sys_LoadOnce<HttpLibs, Load>(); }

}  // namespace plat
