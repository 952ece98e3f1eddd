# What `cmake --install` puts into the prefix on Linux: the program, its desktop entry, its
# icon in the hicolor theme and the Markdown file type, so that file managers offer it for
# Markdown and text files and `xdg-open notes.md` can start it.
include(GNUInstallDirs)

set(TOLVE_PACKAGING ${PROJECT_SOURCE_DIR}/packaging/linux)

install(TARGETS tolve RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(UNIX AND NOT APPLE)
  install(FILES ${TOLVE_PACKAGING}/com.tolve.app.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  # The page's own icon, one source for the window and the desktop.
  install(FILES ${PROJECT_SOURCE_DIR}/page/public/favicon.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME com.tolve.app.svg)
  install(FILES ${PROJECT_SOURCE_DIR}/page/public/favicon.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME com.tolve.app.png)

  # The entry names the program by its full installed path, known only at install time (the
  # prefix may be given to `cmake --install`): a prefix such as ~/.local is often not on the
  # desktop session's PATH.
  install(CODE "set(TOLVE_ENTRY_TEMPLATE \"${TOLVE_PACKAGING}/com.tolve.app.desktop.in\")
                set(TOLVE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
                set(TOLVE_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
  install(CODE [[
    set(bindir "${TOLVE_BINDIR}")
    if(NOT IS_ABSOLUTE "${bindir}")
      set(bindir "${CMAKE_INSTALL_PREFIX}/${bindir}")
    endif()
    set(datadir "${TOLVE_DATADIR}")
    if(NOT IS_ABSOLUTE "${datadir}")
      set(datadir "${CMAKE_INSTALL_PREFIX}/${datadir}")
    endif()
    set(TOLVE_TRY_EXEC "${bindir}/tolve")
    # Exec quotes a path with blanks; TryExec takes it as it is.
    if(TOLVE_TRY_EXEC MATCHES " ")
      set(TOLVE_EXEC "\"${TOLVE_TRY_EXEC}\"")
    else()
      set(TOLVE_EXEC "${TOLVE_TRY_EXEC}")
    endif()
    set(entry "$ENV{DESTDIR}${datadir}/applications/com.tolve.app.desktop")
    message(STATUS "Installing: ${entry}")
    configure_file("${TOLVE_ENTRY_TEMPLATE}" "${entry}" @ONLY)

    # Installed straight into a live prefix (not staged for a package, whose own triggers do
    # this): bring the desktop's caches up to date where their tools exist.
    if("$ENV{DESTDIR}" STREQUAL "")
      find_program(TOLVE_UPDATE_MIME update-mime-database)
      find_program(TOLVE_UPDATE_DESKTOP update-desktop-database)
      find_program(TOLVE_UPDATE_ICONS gtk-update-icon-cache)
      if(TOLVE_UPDATE_MIME)
        execute_process(COMMAND "${TOLVE_UPDATE_MIME}" "${datadir}/mime")
      endif()
      if(TOLVE_UPDATE_DESKTOP)
        execute_process(COMMAND "${TOLVE_UPDATE_DESKTOP}" "${datadir}/applications")
      endif()
      if(TOLVE_UPDATE_ICONS AND EXISTS "${datadir}/icons/hicolor/index.theme")
        execute_process(COMMAND "${TOLVE_UPDATE_ICONS}" --quiet --force "${datadir}/icons/hicolor")
      endif()
    endif()
  ]])
endif()
