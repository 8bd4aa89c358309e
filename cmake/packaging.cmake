# Installing and packaging. cmake --install puts both programs, their
# manual pages, the bash completion and the documents under the prefix
# (/usr/local by default); the package target (scripts/package.sh) puts the
# same files under /usr in a Debian package made by CPack.
include(GNUInstallDirs)

set(KB_PACKAGE_MAINTAINER "kb300prog developers <kb300prog@example.org>"
    CACHE STRING "The Maintainer of the Debian package")

# Man pages and the changelog go in compressed, as Debian has them; -n keeps
# the bytes the same from build to build.
find_program(KB_GZIP gzip REQUIRED)
set(kb_packaged_files)
function(kb_gzip file)
  add_custom_command(OUTPUT ${file}.gz COMMAND ${KB_GZIP} -9nkf ${file} DEPENDS ${file} VERBATIM)
  set(kb_packaged_files ${kb_packaged_files} ${file}.gz PARENT_SCOPE)
endfunction()

set(kb_pages kb300prog.1)
if(TARGET kb300-radiosim)
  list(APPEND kb_pages kb300-radiosim.1)
endif()
foreach(page IN LISTS kb_pages)
  configure_file(${CMAKE_SOURCE_DIR}/man/${page} ${CMAKE_BINARY_DIR}/man/${page} COPYONLY)
  kb_gzip(${CMAKE_BINARY_DIR}/man/${page})
endforeach()

string(TIMESTAMP KB_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/cmake/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
kb_gzip(${CMAKE_BINARY_DIR}/doc/changelog)

# The completion is the program's own account of its command line, so it is
# made by running the program (through CMAKE_CROSSCOMPILING_EMULATOR in a
# cross build).
set(kb_completion ${CMAKE_BINARY_DIR}/completion/kb300prog)
add_custom_command(OUTPUT ${kb_completion}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/completion
  COMMAND kb300prog --no-config completion bash -o ${kb_completion}
  DEPENDS kb300prog
  COMMENT "Writing the bash completion of kb300prog"
  VERBATIM)
list(APPEND kb_packaged_files ${kb_completion})
add_custom_target(kb_packaged_files ALL DEPENDS ${kb_packaged_files})

# A Release install carries no symbols, as cmake --install --strip gives
# any build.
install(CODE [[
  if(NOT DEFINED CMAKE_INSTALL_DO_STRIP AND CMAKE_INSTALL_CONFIG_NAME MATCHES "^(Release|MinSizeRel)$")
    set(CMAKE_INSTALL_DO_STRIP TRUE)
  endif()
]])
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS kb300prog RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET kb300-radiosim)
  install(TARGETS kb300-radiosim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
foreach(page IN LISTS kb_pages)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${kb_completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# udev reads /usr/lib/udev/rules.d whatever the libraries' directory is.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/60-kb300prog.rules DESTINATION lib/udev/rules.d)
if(TARGET kb300-radiosim)
  install(FILES ${CMAKE_SOURCE_DIR}/tools/radiosim/completion.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME kb300-radiosim)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/copyright
              ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programmer for KB300V and KB300U two-way radios")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A full-screen, keyboard-driven tool for a terminal that edits the 99"
  "channels and the radio-wide options of KB300V (VHF, 148-175 MHz) and"
  "KB300U (UHF, 450-470 MHz) FM two-way radios, reads and writes radios over a"
  "serial cable, and keeps programming sets in .RPD files."
  ""
  "For scripts and for programming many radios, its subcommands read, write"
  "and verify radios (several side by side), make the programming report, and"
  "move sets to and from CSV and JSON text."
  ""
  "kb300-radiosim simulates a radio with its programming adaptor on a"
  "pseudo-terminal, so that the link can be tried without a radio.")
set(CPACK_PACKAGE_CONTACT "${KB_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KB_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Print all spools through lp.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS cups-client)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
