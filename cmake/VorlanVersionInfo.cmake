# vorlan_version_info(TARGET DESCRIPTION): the version information resource of a Windows
# program or DLL (cmake/version_info.rc.in): the project's version as file and product version,
# the product's name and company, and what the file is.
function(vorlan_version_info target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(VORLAN_FILE_TYPE 1)
  else()
    set(VORLAN_FILE_TYPE 2)
  endif()
  set(VORLAN_TARGET ${target})
  set(VORLAN_FILE_DESCRIPTION ${description})
  set(VORLAN_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(dir ${CMAKE_BINARY_DIR}/version_info)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_info.rc.in ${dir}/${target}.rc.in @ONLY)
  file(GENERATE OUTPUT ${dir}/${target}.rc INPUT ${dir}/${target}.rc.in)
  target_sources(${target} PRIVATE ${dir}/${target}.rc)
endfunction()
