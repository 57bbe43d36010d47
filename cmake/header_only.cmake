# CLI11 and nlohmann-json are header-only (Debian's libcli11-dev and
# nlohmann-json3-dev). Every build takes them from a folder of its own that holds
# just those two trees, so a cross build never sees the host's /usr/include.
set(HEADER_ONLY_SOURCE /usr/include CACHE PATH "Where the CLI and nlohmann header trees are")
set(HEADER_ONLY_DIR ${CMAKE_BINARY_DIR}/header-only)
foreach(tree CLI nlohmann)
  if(NOT EXISTS ${HEADER_ONLY_SOURCE}/${tree})
    message(FATAL_ERROR "No ${HEADER_ONLY_SOURCE}/${tree}: run scripts/setup.sh (libcli11-dev, nlohmann-json3-dev)")
  endif()
  file(COPY ${HEADER_ONLY_SOURCE}/${tree} DESTINATION ${HEADER_ONLY_DIR})
endforeach()
add_library(header_only INTERFACE)
target_include_directories(header_only SYSTEM INTERFACE ${HEADER_ONLY_DIR})
