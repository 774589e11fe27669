# The manual pages, compressed as Debian keeps them, each in the package of its program:
# displayctl's in English and Russian made from its own help texts at build time
# (cmake/man/help_to_man.pl), the others written by hand (cmake/man/*.1).
find_program(PERL perl REQUIRED)
set(vorlan_man ${CMAKE_BINARY_DIR}/man)
set(vorlan_man_pages)

# displayctl.1 in LANGUAGE `lang` into `dir`, from the build's displayctl and its catalogue.
function(vorlan_displayctl_page lang dir)
  set(page ${vorlan_man}/${dir}/displayctl.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${vorlan_man}/${dir}
    COMMAND ${CMAKE_COMMAND} -E env LANGUAGE=${lang} LC_ALL=C.UTF-8
            ${PERL} ${PROJECT_SOURCE_DIR}/cmake/man/help_to_man.pl $<TARGET_FILE:displayctl> ${lang} > ${page}
    COMMAND gzip -9nf ${page}
    DEPENDS displayctl displayctl_catalogues ${PROJECT_SOURCE_DIR}/cmake/man/help_to_man.pl VERBATIM)
  set(vorlan_man_pages ${vorlan_man_pages} ${page}.gz PARENT_SCOPE)
endfunction()

vorlan_displayctl_page(en man1)
vorlan_displayctl_page(ru ru/man1)
install(FILES ${vorlan_man}/man1/displayctl.1.gz DESTINATION usr/share/man/man1 COMPONENT driver)
install(FILES ${vorlan_man}/ru/man1/displayctl.1.gz DESTINATION usr/share/man/ru/man1 COMPONENT driver)

foreach(pair "DisplayAdmin;admin" "display-sim;tools" "converter-sim;tools" "onec-host;tools")
  list(GET pair 0 program)
  list(GET pair 1 component)
  set(page ${vorlan_man}/hand/${program}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${vorlan_man}/hand
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/cmake/man/${program}.1 > ${page}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/man/${program}.1 VERBATIM)
  list(APPEND vorlan_man_pages ${page})
  install(FILES ${page} DESTINATION usr/share/man/man1 COMPONENT ${component})
endforeach()
add_custom_target(vorlan_manual_pages ALL DEPENDS ${vorlan_man_pages})
