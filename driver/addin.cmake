# The host platform's external component: CAddIn with its factory, strings and
# registration, in a library the module and the tests share; the module gets the COM entry points.
add_library(vorlan_driver_addin STATIC
  addin.cpp
  addin_strings.cpp
  addin_registration.cpp
)
target_link_libraries(vorlan_driver_addin PUBLIC vorlan_driver_core vorlan_com)
target_sources(VorlanCDComServer PRIVATE addin_exports.cpp)
target_link_libraries(VorlanCDComServer PRIVATE vorlan_driver_addin)
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # As for the core: unloading the module must really unload it.
  target_compile_options(vorlan_driver_addin PRIVATE -fno-gnu-unique)
endif()
