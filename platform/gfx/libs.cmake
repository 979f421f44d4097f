# The graphics layer: OpenGL through libepoxy, PNG writing through stb.
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(vx_platform PUBLIC PkgConfig::EPOXY PkgConfig::STB)
