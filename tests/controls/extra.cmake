# The bottom panel's tests draw through the 1024 renderer library, loaded by file name,
# and build their pictures with the sprite codec.
add_dependencies(test_${area} zrd1024)
target_link_libraries(test_${area} PRIVATE rle_codec)
