# The savegame tests run whole sessions on the demo data and prepare their saves with the
# front end's own code.
target_link_libraries(test_${area} PRIVATE mkdemo_gen rle_codec ZLIB::ZLIB)
target_sources(test_${area} PRIVATE ${CMAKE_SOURCE_DIR}/frontend/frontend_files.cpp
  ${CMAKE_SOURCE_DIR}/frontend/save_preparer.cpp)
target_include_directories(test_${area} PRIVATE ${CMAKE_SOURCE_DIR}/tests/demo)
