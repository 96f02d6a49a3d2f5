# The effect tests build their animation frames with the sprite codec.
target_link_libraries(test_${area} PRIVATE rle_codec)
