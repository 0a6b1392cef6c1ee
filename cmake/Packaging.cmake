# The Debian package: cpack -G DEB in any build folder; it always installs under /usr, whatever
# prefix the build was configured with. Its dependencies are worked out by dpkg-shlibdeps; its
# maintainer scripts register the component for the whole machine on install and remove the
# registration on removal.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orb-usermgr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Norvane")
set(CPACK_PACKAGE_CONTACT "ORB user management <orb-usermgr@norvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "user management of the ORB business application")
# Lines of at most 80 columns, as Debian's control files keep them.
set(CPACK_PACKAGE_DESCRIPTION
    "Lists, adds, changes and deletes the users of the business application, and\n\
authorizes each user object by object, in a window (系统用户管理) or from the\n\
command line. The users live in an SQLite file or a shared PostgreSQL store.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The package's own libraries, which dpkg-shlibdeps finds in the package being built.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR}/_CPack_Packages/Linux/DEB/${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-Linux/usr/${ORB_INSTALL_PRIVATE_LIBDIR})
# The program reads the Chinese fonts and Qt's own Chinese message-box texts at run time.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm
    ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
