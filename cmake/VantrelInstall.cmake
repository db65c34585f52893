# `make install`, `make uninstall` and the Debian package. The desktop entries name the
# executable by its installed path, and the autostart entry goes where the session looks
# for it, so both are decided when installing (`cmake --install --prefix` may differ from
# the configured prefix).
install(TARGETS vantrel RUNTIME DESTINATION bin)
install(FILES data/icons/vantrel.svg data/icons/vantrel-keyboard.svg data/icons/vantrel-lock.svg
              data/icons/vantrel-warning.svg
        DESTINATION share/icons/hicolor/scalable/apps)
install(CODE "set(VANTREL_DATA \"${PROJECT_SOURCE_DIR}/data\")")
install(SCRIPT cmake/InstallDesktopEntries.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vantrel developers <vantrel@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Text expander for X11 desktops, with a tray icon")
# The autostart entry lives in /etc: stage everything under DESTDIR, with /usr as prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, but run: the config file opens with xdg-open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
# The autostart entry is the administrator's to edit: kept on upgrade.
file(WRITE ${PROJECT_BINARY_DIR}/deb/conffiles "/etc/xdg/autostart/vantrel.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/deb/conffiles)
include(CPack)
