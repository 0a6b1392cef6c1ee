# Where everything goes when installed, by GNUInstallDirs: the program in bin, its libraries
# in the (multiarch) library folder, data, manual page, completion and desktop entry under
# share. Run paths are relative to $ORIGIN, so an installation works wherever it is unpacked.
file(RELATIVE_PATH orb_lib_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(orb-usermgr PROPERTIES INSTALL_RPATH "$ORIGIN/${orb_lib_from_bin}")
set_target_properties(orb_automation orb_core ORBUserMgr PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS orb-usermgr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# No headers are installed, so no development links: only the versioned libraries.
install(TARGETS orb_automation orb_core ORBUserMgr
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)
install(FILES ${ORB_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ORB_BASH_COMPLETION}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/orb-usermgr.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/orb-usermgr.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
