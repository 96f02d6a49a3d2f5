# The compositor tests load the 1024 renderer library by file name.
add_dependencies(test_${area} zrd1024)
