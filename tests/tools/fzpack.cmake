# The packer's tests: they link its library and run the built tool.
target_link_libraries(test_${area} PRIVATE fzpack_lib)
target_compile_definitions(test_${area} PRIVATE TOLVAR_FZPACK_LINKED=1)
add_dependencies(test_${area} fzpack)
