# The HTTP layer: libcurl's headers only; the library is opened on first use
# (platform/http/http_libs.cpp), so the game does not load it at start.
pkg_check_modules(CURL REQUIRED libcurl)
target_include_directories(vx_platform SYSTEM PUBLIC ${CURL_INCLUDE_DIRS})
