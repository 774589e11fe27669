# The host platform's external component: CAddIn with its factory, strings and
# registration, in a library the module and the tests share; the module gets the COM entry points.
if(WIN32)
  set(string_table addin_string_table_win32.cpp)
else()
  set(string_table addin_string_table_posix.cpp)
endif()
add_library(vorlan_driver_addin STATIC
  addin.cpp
  addin_strings.cpp
  ${string_table}
  addin_registration.cpp
  addin_registry_table.cpp
)
target_link_libraries(vorlan_driver_addin PUBLIC vorlan_driver_core vorlan_com)
target_sources(VorlanCDComServer PRIVATE addin_exports.cpp)
target_link_libraries(VorlanCDComServer PRIVATE vorlan_driver_addin)
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # As for the core: unloading the module must really unload it.
  target_compile_options(vorlan_driver_addin PRIVATE -fno-gnu-unique)
endif()

if(WIN32)
  # The type library, compiled from our IDL, and the string table, as resources of the module.
  # The library's system kind follows the target (win32 or win64), so that registering it
  # records the module under the subkey of its own bitness.
  find_program(VORLAN_WIDL NAMES ${VORLAN_MINGW_TRIPLE}-widl widl REQUIRED)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(widl_target --win64)
  else()
    set(widl_target --win32)
  endif()
  set(tlb ${CMAKE_CURRENT_BINARY_DIR}/addin.tlb)
  add_custom_command(OUTPUT ${tlb}
    COMMAND ${VORLAN_WIDL} ${widl_target} -t -I${VORLAN_WIDL_INCLUDE} -L${VORLAN_WIDL_LIBS} -o ${tlb} ${CMAKE_CURRENT_SOURCE_DIR}/addin.idl
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/addin.idl
    COMMENT "Compiling the type library")
  add_custom_target(addin_tlb DEPENDS ${tlb})
  target_sources(VorlanCDComServer PRIVATE addin.rc)
  set_source_files_properties(addin.rc PROPERTIES OBJECT_DEPENDS ${tlb})
  target_include_directories(VorlanCDComServer PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
  add_dependencies(VorlanCDComServer addin_tlb)
  target_link_libraries(vorlan_com PUBLIC ole32 oleaut32 uuid advapi32)
  target_link_options(VorlanCDComServer PRIVATE -Wl,--enable-stdcall-fixup)
endif()
