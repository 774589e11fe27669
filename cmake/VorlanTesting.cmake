# vorlan_add_test(NAME LABEL <unit|integration|gui> SOURCES ... [LIBS ...] [TIMEOUT s])
# One GoogleTest executable; each of its tests becomes a CTest test with the label.
function(vorlan_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} vorlan_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    EXTRA_ARGS --gtest_color=no)
endfunction()

# vorlan_add_test_folder([PREFIX name] LIBS ...): every *_test.cpp of the calling folder becomes
# a test executable of its own, named after the folder (or PREFIX) and the file. The label
# follows the name: *_integration_test.cpp -> integration, *_gui_test.cpp -> gui,
# *_windows_test.cpp -> windows, anything else -> unit.
function(vorlan_add_test_folder)
  cmake_parse_arguments(F "" "TIMEOUT;PREFIX" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(F_PREFIX)
    set(area ${F_PREFIX})
  endif()
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    set(label unit)
    if(base MATCHES "_integration_test$")
      set(label integration)
    elseif(base MATCHES "_gui_test$")
      set(label gui)
    elseif(base MATCHES "_windows_test$")
      set(label windows)
    endif()
    set(timeout 120)
    if(F_TIMEOUT)
      set(timeout ${F_TIMEOUT})
    elseif(base MATCHES "_kill_integration_test$")
      # A thousand processes killed in turn: the time follows the machine's load (and the
      # sanitizers'), not the code.
      set(timeout 600)
    endif()
    vorlan_add_test(${area}_${base} LABEL ${label} TIMEOUT ${timeout} SOURCES ${src} LIBS ${F_LIBS})
  endforeach()
endfunction()
