# Installation and the Debian package: everything users run, the driver, the link library
# and the sample of the tool's configuration in one directory, /opt/vorlancd, where
# DisplayAdmin and displayctl find the libraries beside themselves ($ORIGIN).
#   cmake --build build && (cd build && cpack -G DEB)      or: scripts/package

set(vorlan_installed)
foreach(target DisplayAdmin displayctl display-sim converter-sim onec-host VorlanCDComServer zetlc)
  if(TARGET ${target})
    list(APPEND vorlan_installed ${target})
    # Only what lies beside the program, never a path of the build tree.
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
endforeach()
install(TARGETS ${vorlan_installed} RUNTIME DESTINATION . LIBRARY DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/config/DisplayAdmin.conf DESTINATION .)

set(CPACK_PACKAGE_NAME "vorlancd")
set(CPACK_PACKAGE_VENDOR "VorlanCD")
set(CPACK_PACKAGE_CONTACT "VorlanCD maintainers <maintainers@vorlancd.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Customer displays for 1C:Enterprise tills: driver, DisplayAdmin and displayctl")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${VORLAN_INSTALL_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debug information stays in the build; the package carries what runs.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
# The dependencies come from the binaries themselves; our own two libraries lie beside them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
include(CPack)
