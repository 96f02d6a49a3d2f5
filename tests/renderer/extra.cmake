# The drawing tests check sprites against the codec's decoded planes.
target_link_libraries(test_${area} PRIVATE rle_codec)
# The device tests read captured pictures back with libpng.
target_link_libraries(test_${area} PRIVATE PNG::PNG)
