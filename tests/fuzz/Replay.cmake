# The test build's test_fuzz replays the seeds and every input kept under tests/fuzz/crashers/;
# its seeds are made with the file tests' and zip tests' fixture writers.
if(TARGET test_fuzz)
  target_sources(test_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/files/FilesTestSupport.cpp)
  target_include_directories(test_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/files ${CMAKE_CURRENT_SOURCE_DIR}/core)
  target_link_libraries(test_fuzz PRIVATE PkgConfig::VORBIS_ENCODER)
endif()
