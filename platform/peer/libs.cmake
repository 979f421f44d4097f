# The peer layer runs over ENet.
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
target_link_libraries(vx_platform PUBLIC PkgConfig::ENET)
