# The Debian package (cpack -G DEB, or scripts/package), laid out as Debian lays out a program
# with private libraries:
#   /usr/lib/vorlancd/          the programs, the driver and libzetlc.so, where the programs find
#                               the libraries beside themselves ($ORIGIN); settings.ini and
#                               DisplayAdmin.conf there are links to the two files below
#   /usr/bin/                   links to the programs
#   /etc/vorlancd/              DisplayAdmin.conf, a configuration file dpkg keeps on upgrade
#   /var/lib/vorlancd/          settings.ini, for the members of the group vorlancd
# The maintainer scripts in cmake/debian/ add the group and give both places their modes.
# The install tree is the package's: everything goes below "/".

set(vorlan_debian ${PROJECT_SOURCE_DIR}/cmake/debian)
file(RELATIVE_PATH vorlan_lib / ${VORLAN_INSTALL_DIR})

set(vorlan_programs)
set(vorlan_installed)
foreach(target DisplayAdmin displayctl display-sim converter-sim onec-host VorlanCDComServer zetlc)
  if(TARGET ${target})
    list(APPEND vorlan_installed ${target})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND vorlan_programs ${target})
    endif()
    # Only what lies beside the program, never a path of the build tree.
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
endforeach()
install(TARGETS ${vorlan_installed} RUNTIME DESTINATION ${vorlan_lib} LIBRARY DESTINATION ${vorlan_lib})

install(FILES ${PROJECT_SOURCE_DIR}/config/DisplayAdmin.conf DESTINATION etc/vorlancd)
install(DIRECTORY DESTINATION var/lib/vorlancd)
# The sample the first installation copies into the settings directory.
install(FILES ${PROJECT_SOURCE_DIR}/config/settings.ini DESTINATION usr/share/vorlancd)
install(FILES ${vorlan_debian}/vorlancd-displayadmin.desktop DESTINATION usr/share/applications)
install(FILES ${vorlan_debian}/vorlancd-displayadmin.svg DESTINATION usr/share/icons/hicolor/scalable/apps)
install(FILES ${vorlan_debian}/copyright DESTINATION usr/share/doc/vorlancd)

# Debian's changelog, compressed as dpkg expects it: the same bytes on every build.
set(vorlan_changelog ${CMAKE_BINARY_DIR}/package/changelog.gz)
add_custom_command(OUTPUT ${vorlan_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
  COMMAND gzip -9nc ${vorlan_debian}/changelog > ${vorlan_changelog}
  DEPENDS ${vorlan_debian}/changelog VERBATIM)
add_custom_target(vorlan_changelog ALL DEPENDS ${vorlan_changelog})
install(FILES ${vorlan_changelog} DESTINATION usr/share/doc/vorlancd)

# Links: the programs on the PATH (relative, within /usr), the two files beside the driver
# (absolute, into /etc and /var).
set(vorlan_links)
file(RELATIVE_PATH vorlan_from_bin /usr/bin ${VORLAN_INSTALL_DIR})
foreach(program ${vorlan_programs})
  list(APPEND vorlan_links "${vorlan_from_bin}/${program}" "usr/bin/${program}")
endforeach()
list(APPEND vorlan_links
  "/var/lib/vorlancd/settings.ini" "${vorlan_lib}/settings.ini"
  "/etc/vorlancd/DisplayAdmin.conf" "${vorlan_lib}/DisplayAdmin.conf")
install(CODE "
  set(links \"${vorlan_links}\")
  while(links)
    list(POP_FRONT links target name)
    set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${name}\")
    get_filename_component(dir \"\${path}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${dir}\")
    file(CREATE_LINK \"\${target}\" \"\${path}\" SYMBOLIC)
  endwhile()
")

set(CPACK_PACKAGE_NAME "vorlancd")
set(CPACK_PACKAGE_VENDOR "VorlanCD")
set(CPACK_PACKAGE_CONTACT "VorlanCD maintainers <maintainers@vorlancd.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "customer displays for 1C:Enterprise tills")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The driver that 1C:Enterprise uses to show texts on a two-row, twenty-column\n"
  "customer pole display over a serial port or an Ethernet-to-serial converter,\n"
  "DisplayAdmin (the technician's program: the display list, connection tests,\n"
  "the settings password, converter search and firmware upload), displayctl for\n"
  "tills without a desktop, and stand-ins for a display, a converter and the\n"
  "1C host to try it all without hardware.\n"
  ".\n"
  "Members of the group vorlancd may change the displays' settings.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debug information stays in the build; the package carries what runs.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The maintainer scripts add the group with addgroup; DisplayAdmin shows Qt's own buttons and
# file dialog in Russian from Qt's translations; its search window is packed for DejaVu Sans
# Condensed where Tahoma is missing.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, qt6-translations-l10n, fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${vorlan_debian}/postinst ${vorlan_debian}/postrm ${vorlan_debian}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The dependencies come from the binaries themselves; our own two libraries lie beside them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
include(CPack)
