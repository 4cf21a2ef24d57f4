# The version, made into a header for the programs and a file for the scripts, both in
# the build tree: fennrook_version.h (through the fennrook_version target) and
# fennrook_version.env (NAME=VALUE lines that bash can source).
set(FENNROOK_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.${FENNROOK_BUILD_NUMBER}")
set(fennrook_version_dir ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/fennrook_version.h.in ${fennrook_version_dir}/fennrook_version.h @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/fennrook_version.env.in ${PROJECT_BINARY_DIR}/fennrook_version.env @ONLY)

add_library(fennrook_version INTERFACE)
target_include_directories(fennrook_version INTERFACE ${fennrook_version_dir})
