# Helpers shared by every folder's CMakeLists.txt.

# gantro_platform_library(name DIR) — a shared platform stand-in: every .cpp in
# the folder, default visibility, one instance per process.
function(gantro_platform_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} SHARED ${srcs} ${hdrs})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# gantro_static_library(name) — a foundation layer compiled into each
# deliverable that links it (hidden visibility, position independent).
function(gantro_static_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  if(NOT srcs MATCHES "\\.cpp")
    return() # no code in this layer yet
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# gantro_tests(LIBS ...) — one test program per *_test.cpp in the calling
# folder, each registered with CTest through GoogleTest discovery.
# LABELS adds CTest labels to every test of the folder.
function(gantro_tests)
  cmake_parse_arguments(ARG "" "PREFIX" "LIBS;LABELS;EXTRA_SOURCES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(lib ${ARG_LIBS})
    if(lib MATCHES "^gantro_|^Wy" AND NOT TARGET ${lib})
      return() # the layer under test has no code yet
    endif()
  endforeach()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" rel "${rel}")
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(exe "t_${rel}_${stem}")
    add_executable(${exe} ${src} ${ARG_EXTRA_SOURCES})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock gantro_testmain)
    # The test environment (offscreen platform, a time zone with daylight
    # saving, the output folder) is set by the test main itself: a list of
    # variables does not survive GoogleTest discovery's property forwarding.
    if(ARG_LABELS)
      gtest_discover_tests(${exe}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${ARG_LABELS}")
    else()
      gtest_discover_tests(${exe}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60)
    endif()
  endforeach()
endfunction()
