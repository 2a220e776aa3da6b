# What `cmake --install` puts in place: the two programs, the help file
# where the help window looks for it (<prefix>/share/velmora), a man page
# for each program, bash completion for velmora-tool, and the copyright and
# changelog in share/doc/velmora.
include(GNUInstallDirs)

install(TARGETS velmora velmora-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VELMORA_HELP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora)

set(VELMORA_VERSION ${PROJECT_VERSION})
set(VELMORA_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/velmora)
foreach(page velmora.1 velmora-tool.1)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page} ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_SOURCE_DIR}/debian/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(FILES ${PROJECT_SOURCE_DIR}/packaging/velmora-tool.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME velmora-tool)
