# The module tests load the built game module library by file name.
add_dependencies(test_${area} brastor)
