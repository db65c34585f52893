# Runs at install time (CMAKE_INSTALL_PREFIX and DESTDIR are the install's).
set(VANTREL_EXECUTABLE "${CMAKE_INSTALL_PREFIX}/bin/vantrel")
# A per-user install starts at that user's login only; any other starts for every user.
if(DEFINED ENV{HOME} AND CMAKE_INSTALL_PREFIX STREQUAL "$ENV{HOME}/.local")
    set(autostart "$ENV{HOME}/.config/autostart")
else()
    set(autostart "/etc/xdg/autostart")
endif()
# Staged outside the build tree: a user may install from a build that is not theirs.
if(DEFINED ENV{TMPDIR})
    set(VANTREL_STAGING "$ENV{TMPDIR}")
else()
    set(VANTREL_STAGING "/tmp")
endif()
string(RANDOM LENGTH 12 suffix)
set(VANTREL_STAGING "${VANTREL_STAGING}/vantrel-install-${suffix}")
configure_file("${VANTREL_DATA}/vantrel.desktop.in" "${VANTREL_STAGING}/vantrel.desktop" @ONLY)
configure_file("${VANTREL_DATA}/vantrel-autostart.desktop.in"
               "${VANTREL_STAGING}/autostart/vantrel.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
     FILES "${VANTREL_STAGING}/vantrel.desktop")
file(INSTALL DESTINATION "${autostart}" TYPE FILE
     FILES "${VANTREL_STAGING}/autostart/vantrel.desktop")
file(REMOVE_RECURSE "${VANTREL_STAGING}")
