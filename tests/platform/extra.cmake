# The display tests read captured pictures back with libpng.
target_link_libraries(test_${area} PRIVATE PNG::PNG)
