# Where everything goes when installed: the program in bin, its libraries in a private folder
# of the library folder, data, manual page, completion, desktop entry and the package's
# documents under share. Run paths are relative to $ORIGIN, so an installation works wherever
# it is unpacked.
set_target_properties(orb-usermgr PROPERTIES
    INSTALL_RPATH "$ORIGIN/${ORB_PRIVATE_LIBDIR_FROM_BINDIR}")
set_target_properties(orb_automation orb_rules orb_core ORBUserMgr PROPERTIES
    INSTALL_RPATH "$ORIGIN")

set_target_properties(orb-usermgr-server PROPERTIES
    INSTALL_RPATH "$ORIGIN/${ORB_PRIVATE_LIBDIR_FROM_LIBEXECDIR}")

install(TARGETS orb-usermgr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS orb-usermgr-server RUNTIME DESTINATION ${ORB_INSTALL_LIBEXECDIR})
# The server's contract, for other programs to generate their clients from.
install(FILES ${PROJECT_SOURCE_DIR}/proto/orb_usermgr.proto
    DESTINATION ${ORB_INSTALL_DATA_DIR}/proto)
# No headers are installed, so no development links: only the versioned libraries.
install(TARGETS orb_automation orb_rules orb_core ORBUserMgr
    LIBRARY DESTINATION ${ORB_INSTALL_PRIVATE_LIBDIR} NAMELINK_SKIP)

# Debian keeps manual pages and changelogs compressed, reproducibly (no name, no time).
find_program(ORB_GZIP gzip REQUIRED)
set(orb_manual_page_gz ${ORB_MANUAL_PAGE}.gz)
set(orb_changelog_gz ${CMAKE_BINARY_DIR}/share/doc/orb-usermgr/changelog.gz)
add_custom_command(OUTPUT ${orb_manual_page_gz}
    COMMAND ${ORB_GZIP} -9 -n -c ${ORB_MANUAL_PAGE} > ${orb_manual_page_gz}
    DEPENDS ${ORB_MANUAL_PAGE}
    COMMENT "Compressing the manual page")
add_custom_command(OUTPUT ${orb_changelog_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/doc/orb-usermgr
    COMMAND ${ORB_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${orb_changelog_gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the changelog")
add_custom_target(orb_compressed_docs ALL DEPENDS ${orb_manual_page_gz} ${orb_changelog_gz})
add_dependencies(orb_compressed_docs orb_command_docs)

install(FILES ${orb_manual_page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${orb_changelog_gz}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orb-usermgr)
install(FILES ${ORB_BASH_COMPLETION}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# The server as a system service, installed but not enabled, and its settings; the PostgreSQL
# layout of least privilege it is meant to run on.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/server/orb-usermgr-server.service
    DESTINATION /lib/systemd/system)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/server/server.conf
    DESTINATION /etc/orb-usermgr)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/postgresql/server-role.sql
    DESTINATION ${ORB_INSTALL_DATA_DIR}/postgresql)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/orb-usermgr.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/orb-usermgr.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
