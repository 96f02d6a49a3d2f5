# The demo tests generate the data set in-process and run the built launcher with
# the front end; the front end's own files are compiled in for their table tests.
target_link_libraries(test_${area} PRIVATE mkdemo_gen rle_codec ZLIB::ZLIB)
target_sources(test_${area} PRIVATE
  ${CMAKE_SOURCE_DIR}/frontend/frontend_config.cpp ${CMAKE_SOURCE_DIR}/frontend/frontend_files.cpp
  ${CMAKE_SOURCE_DIR}/frontend/net_lobby.cpp ${CMAKE_SOURCE_DIR}/frontend/results_report.cpp
  ${CMAKE_SOURCE_DIR}/frontend/save_preparer.cpp)
add_dependencies(test_${area} tolvar brastor frontend zrd1024 zrd800 mkdemo)
