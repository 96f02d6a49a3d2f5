# Test discovery passes only the first variable of a list-valued ENVIRONMENT property
# on to CTest; running the tests through env sets every one of them.
set_property(TARGET test_${area} PROPERTY CROSSCOMPILING_EMULATOR env ${test_env})
