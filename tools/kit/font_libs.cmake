# The font writers rasterise a free font with FreeType into the game's font formats.
pkg_check_modules(KIT_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(vx_datakit PUBLIC PkgConfig::KIT_FREETYPE)
