# The launcher tests run the built program and its test modules.
add_dependencies(test_${area} tolvar zrd1024 zrd800)
