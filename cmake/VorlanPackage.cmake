# The Debian packages (cpack -G DEB, or scripts/package), one per kind of till, laid out as
# Debian lays out programs with private libraries:
#   vorlancd        the driver, the 1C modules, libzetlc.so and displayctl in /usr/lib/vorlancd
#                   (the programs find the libraries beside themselves, $ORIGIN), links in
#                   /usr/bin, DisplayAdmin.conf in /etc/vorlancd (a configuration file dpkg
#                   keeps on upgrade), settings.ini in /var/lib/vorlancd for the members of the
#                   group vorlancd, linked from beside the driver; no Qt: a headless till takes
#                   this one alone
#   vorlancd-admin  DisplayAdmin with its Qt dependencies, desktop entry and icon
#   vorlancd-tools  the stand-ins display-sim, converter-sim and onec-host
# The maintainer scripts in cmake/debian/ add the group and give both places their modes.
# The install tree is the packages': everything goes below "/".

set(vorlan_debian ${PROJECT_SOURCE_DIR}/cmake/debian)
file(RELATIVE_PATH vorlan_lib / ${VORLAN_INSTALL_DIR})

# Each program and module with the component (package) it goes into. The equipment-library
# driver joins the driver's package once its target exists.
set(vorlan_component_of_DisplayAdmin admin)
set(vorlan_component_of_displayctl driver)
set(vorlan_component_of_display-sim tools)
set(vorlan_component_of_converter-sim tools)
set(vorlan_component_of_onec-host tools)
set(vorlan_component_of_VorlanCDComServer driver)
set(vorlan_component_of_VorlanCDNative driver)
set(vorlan_component_of_VorlanCDEquipment driver)
set(vorlan_component_of_zetlc driver)

set(vorlan_links)
file(RELATIVE_PATH vorlan_from_bin /usr/bin ${VORLAN_INSTALL_DIR})
foreach(target DisplayAdmin displayctl display-sim converter-sim onec-host VorlanCDComServer VorlanCDNative
               VorlanCDEquipment zetlc)
  if(NOT TARGET ${target})
    continue()
  endif()
  set(component ${vorlan_component_of_${target}})
  # Only what lies beside the program, never a path of the build tree.
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} RUNTIME DESTINATION ${vorlan_lib} COMPONENT ${component}
                            LIBRARY DESTINATION ${vorlan_lib} COMPONENT ${component})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    # The program on the PATH: a relative link within /usr.
    list(APPEND vorlan_links ${component} "${vorlan_from_bin}/${target}" "usr/bin/${target}")
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/config/DisplayAdmin.conf DESTINATION etc/vorlancd COMPONENT driver)
install(DIRECTORY DESTINATION var/lib/vorlancd COMPONENT driver)
# The sample the first installation copies into the settings directory: Linux device names.
install(FILES ${PROJECT_SOURCE_DIR}/config/linux/settings.ini DESTINATION usr/share/vorlancd COMPONENT driver)
install(FILES ${vorlan_debian}/vorlancd-displayadmin.desktop DESTINATION usr/share/applications COMPONENT admin)
install(FILES ${vorlan_debian}/vorlancd-displayadmin.svg DESTINATION usr/share/icons/hicolor/scalable/apps
        COMPONENT admin)
# The two files beside the driver: absolute links into /etc and /var.
list(APPEND vorlan_links
  driver "/var/lib/vorlancd/settings.ini" "${vorlan_lib}/settings.ini"
  driver "/etc/vorlancd/DisplayAdmin.conf" "${vorlan_lib}/DisplayAdmin.conf")

# Debian's changelog, compressed as dpkg expects it: the same bytes on every build. Every
# package carries it and the copyright in its own documentation directory.
set(vorlan_changelog ${CMAKE_BINARY_DIR}/package/changelog.Debian.gz)
add_custom_command(OUTPUT ${vorlan_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
  COMMAND gzip -9nc ${vorlan_debian}/changelog > ${vorlan_changelog}
  DEPENDS ${vorlan_debian}/changelog VERBATIM)
add_custom_target(vorlan_changelog ALL DEPENDS ${vorlan_changelog})
foreach(pair "driver;vorlancd" "admin;vorlancd-admin" "tools;vorlancd-tools")
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${vorlan_debian}/copyright ${vorlan_changelog} DESTINATION usr/share/doc/${package}
          COMPONENT ${component})
endforeach()

# The manual pages, into the package of their program.
include(VorlanManualPages)

# The links, made in the install tree of their component.
foreach(component driver admin tools)
  set(links "${vorlan_links}")
  set(mine)
  while(links)
    list(POP_FRONT links owner target name)
    if(owner STREQUAL component)
      list(APPEND mine "${target}" "${name}")
    endif()
  endwhile()
  install(CODE "
    set(links \"${mine}\")
    while(links)
      list(POP_FRONT links target name)
      set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${name}\")
      get_filename_component(dir \"\${path}\" DIRECTORY)
      file(MAKE_DIRECTORY \"\${dir}\")
      file(CREATE_LINK \"\${target}\" \"\${path}\" SYMBOLIC)
    endwhile()
  " COMPONENT ${component})
endforeach()

set(CPACK_PACKAGE_NAME "vorlancd")
set(CPACK_PACKAGE_VENDOR "VorlanCD")
set(CPACK_PACKAGE_CONTACT "VorlanCD maintainers <maintainers@vorlancd.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The Debian revision: 1.0.1-1 follows 1.0.1, the single package the three replace.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(vorlan_deb_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL driver admin tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debug information stays in the build; the packages carry what runs.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The dependencies come from the binaries themselves; our own libraries lie beside them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
# The files each package takes over from the single package of 1.0.1.
set(vorlan_took_over "vorlancd (<< ${vorlan_deb_version})")
set(vorlan_same_build "vorlancd (= ${vorlan_deb_version})")

set(CPACK_DEBIAN_DRIVER_PACKAGE_NAME "vorlancd")
string(CONCAT CPACK_COMPONENT_DRIVER_DESCRIPTION
  "customer displays for 1C:Enterprise tills: driver and displayctl\n"
  "The driver that 1C:Enterprise uses to show texts on a two-row, twenty-column\n"
  "customer pole display over a serial port or an Ethernet-to-serial converter\n"
  "(as a COM-style module, as a 1C Native API component and for 1C's equipment\n"
  "library), the link library, and displayctl, which sends texts, checks the\n"
  "settings and adds, changes and removes displays on a till without a desktop.\n"
  ".\n"
  "Members of the group vorlancd may change the displays' settings.")
# The maintainer scripts add the group with addgroup.
set(CPACK_DEBIAN_DRIVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_DRIVER_PACKAGE_SUGGESTS "vorlancd-admin, vorlancd-tools")
set(CPACK_DEBIAN_DRIVER_PACKAGE_CONTROL_EXTRA
  ${vorlan_debian}/postinst ${vorlan_debian}/postrm ${vorlan_debian}/conffiles)

set(CPACK_DEBIAN_ADMIN_PACKAGE_NAME "vorlancd-admin")
string(CONCAT CPACK_COMPONENT_ADMIN_DESCRIPTION
  "customer displays for 1C:Enterprise tills: DisplayAdmin\n"
  "The technician's program for the customer displays of a till: the display\n"
  "list, connection tests, the settings password, the search for\n"
  "Ethernet-to-serial converters and firmware upload, in Russian.")
# DisplayAdmin links the driver and the link library beside it; it shows Qt's own buttons and
# file dialog in Russian from Qt's translations; its search window is packed for DejaVu Sans
# Condensed where Tahoma is missing.
set(CPACK_DEBIAN_ADMIN_PACKAGE_DEPENDS "${vorlan_same_build}, qt6-translations-l10n, fonts-dejavu-extra")
set(CPACK_DEBIAN_ADMIN_PACKAGE_BREAKS "${vorlan_took_over}")
set(CPACK_DEBIAN_ADMIN_PACKAGE_REPLACES "${vorlan_took_over}")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME "vorlancd-tools")
string(CONCAT CPACK_COMPONENT_TOOLS_DESCRIPTION
  "customer displays for 1C:Enterprise tills: stand-ins for testing\n"
  "Programs that stand in for what lies outside the system, to try it without\n"
  "hardware: display-sim (a virtual display on a pseudo-terminal or a TCP port),\n"
  "converter-sim (an Ethernet-to-serial converter; it answers searches by UDP\n"
  "broadcast) and onec-host (the 1C host's side of an external component).")
# onec-host loads the installed driver; converter-sim reads the DisplayAdmin.conf beside it.
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${vorlan_same_build}")
set(CPACK_DEBIAN_TOOLS_PACKAGE_BREAKS "${vorlan_took_over}")
set(CPACK_DEBIAN_TOOLS_PACKAGE_REPLACES "${vorlan_took_over}")
include(CPack)
