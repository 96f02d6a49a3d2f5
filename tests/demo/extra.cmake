# The demo tests generate the data set in-process and run the built launcher with
# the front end; the front end's own files are compiled in for their table tests.
target_link_libraries(test_${area} PRIVATE mkdemo_gen rle_codec ZLIB::ZLIB)
target_sources(test_${area} PRIVATE
  ${CMAKE_SOURCE_DIR}/frontend/frontend_config.cpp ${CMAKE_SOURCE_DIR}/frontend/frontend_files.cpp
  ${CMAKE_SOURCE_DIR}/frontend/net_lobby.cpp ${CMAKE_SOURCE_DIR}/frontend/results_report.cpp
  ${CMAKE_SOURCE_DIR}/frontend/save_preparer.cpp)

# A game module that hands results and a load request back to the front end.
add_library(demo_results_module SHARED ${CMAKE_CURRENT_LIST_DIR}/modules/results_module.cpp)
target_include_directories(demo_results_module PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(demo_results_module PRIVATE platform)
tolvar_hidden(demo_results_module)
tolvar_plugin(demo_results_module)

# The network game test runs the test peer in one slot.
add_dependencies(test_${area} netproc_peer)
add_dependencies(test_${area} tolvar brastor frontend zrd1024 zrd800 mkdemo demo_results_module netproc_relay)
# The map view's screenshot test reads the captured frame back with libpng.
target_link_libraries(test_${area} PRIVATE PNG::PNG)
