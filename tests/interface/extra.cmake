# The compositor tests load the 1024 renderer library by file name.
add_dependencies(test_${area} zrd1024)
# The interface tests build pictures with the sprite codec; the mark-up corpus replay
# takes the demo's font.
target_link_libraries(test_${area} PRIVATE rle_codec mkdemo_gen)
