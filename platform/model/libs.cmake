# The model runtime reads glTF with tinygltf (nlohmann-json inside) and decodes images with stb_image.
pkg_check_modules(TINYGLTF REQUIRED tinygltf)
pkg_check_modules(STB REQUIRED stb)
target_include_directories(vx_platform SYSTEM PUBLIC ${TINYGLTF_INCLUDE_DIRS} ${STB_INCLUDE_DIRS})
# The image decoder copies zero bytes from or to a null buffer on an empty PNG chunk, which the
# sanitizers' non-null check reports although nothing is read or written; the libraries'
# implementation file is spared that one check (every other check stays on).
if(VORNAK_SANITIZE OR VORNAK_FUZZ)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/model/model_libs.cpp PROPERTIES
                              COMPILE_OPTIONS -fno-sanitize=nonnull-attribute)
endif()
