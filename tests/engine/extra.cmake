# The module tests load the built game module library by file name.
add_dependencies(test_${area} brastor)
# The session start builds the interface data with the sprite codec.
target_link_libraries(test_${area} PRIVATE rle_codec)
