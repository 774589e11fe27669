# The driver as a 1C Native API component, built from the same driver core:
# libVorlanCDNative.so (Linux) and VorlanCDNative.dll (Windows), exporting exactly what the
# platform looks for. The component object lives in a library the module and the tests share.
if(WIN32)
  set(installed_settings installed_settings_win32.cpp)
else()
  set(installed_settings installed_settings_posix.cpp)
  # The package's program directory, where settings.ini lies beside the installed driver.
  set_source_files_properties(installed_settings_posix.cpp PROPERTIES
    COMPILE_DEFINITIONS "VORLAN_INSTALL_DIR=\"${VORLAN_INSTALL_DIR}\"")
endif()
# What both Native components share: the memory manager's strings, the values' conversion,
# names in any letter case, and where the settings file of the installed driver lies.
add_library(vorlan_driver_native_base STATIC
  letter_case.cpp
  native_memory.cpp
  native_values.cpp
  native_settings.cpp
  ${installed_settings}
)
target_link_libraries(vorlan_driver_native_base PUBLIC vorlan_driver_core vorlan_com)

add_library(vorlan_driver_native STATIC native_addin.cpp)
# The member names follow the COM component's alias rule (addin_strings).
target_link_libraries(vorlan_driver_native PUBLIC vorlan_driver_native_base vorlan_driver_addin)

add_library(VorlanCDNative SHARED native_exports.cpp)
target_link_libraries(VorlanCDNative PRIVATE vorlan_driver_native)
if(WIN32)
  set_target_properties(VorlanCDNative PROPERTIES PREFIX "")
  target_sources(VorlanCDNative PRIVATE VorlanCDNative.def)
else()
  set(native_map ${CMAKE_CURRENT_SOURCE_DIR}/VorlanCDNative.map)
  target_link_options(VorlanCDNative PRIVATE -Wl,--version-script=${native_map} -Wl,--no-undefined
                      # Nothing from the system but its C library: the C++ runtime goes inside,
                      # and libraries the module does not call are not recorded.
                      -Wl,--as-needed)
  if(NOT VORLAN_SANITIZE AND NOT VORLAN_TSAN)
    target_link_options(VorlanCDNative PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  set_property(TARGET VorlanCDNative APPEND PROPERTY LINK_DEPENDS ${native_map})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # As for the COM module: unloading the module must really unload it.
    target_compile_options(vorlan_driver_native PRIVATE -fno-gnu-unique)
    target_compile_options(vorlan_driver_native_base PRIVATE -fno-gnu-unique)
    target_compile_options(VorlanCDNative PRIVATE -fno-gnu-unique)
  endif()
endif()
