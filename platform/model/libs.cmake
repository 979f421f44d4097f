# The model runtime reads glTF with tinygltf (nlohmann-json inside) and decodes images with stb_image.
pkg_check_modules(TINYGLTF REQUIRED tinygltf)
pkg_check_modules(STB REQUIRED stb)
target_include_directories(vx_platform SYSTEM PUBLIC ${TINYGLTF_INCLUDE_DIRS} ${STB_INCLUDE_DIRS})
