# The codec's round trips.
target_link_libraries(test_${area} PRIVATE rle_codec)
include(${CMAKE_CURRENT_LIST_DIR}/fzpack.cmake)
