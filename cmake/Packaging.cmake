# Installation layout and packages.
#
# On Linux the engine installs like the chess engines Debian ships: the programs in games/, the
# manual pages in share/man/man6, and a plugin entry with a logo in share/games/plugins, where
# xboard's -autoInstall finds it. `cpack -G DEB` in the build folder makes the Debian package.
# For Windows (the MinGW build) everything goes into one folder and `cpack -G ZIP` makes the
# download: the programs, the README and the installing notes as text, and the licence.

set(OSTREL_PROGRAMS ostrel ostrel-perft ostrel-bench)
set(OSTREL_CONTACT "The ostrel developers <maintainers@users.noreply.c-seed-4bb14c05.example>")

# The Debian changelog and the manual pages name the release; it must be this project's.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^ostrel \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog does not start with release ${PROJECT_VERSION}")
endif()
foreach(page ostrel ostrel-perft ostrel-bench)
    file(STRINGS ${PROJECT_SOURCE_DIR}/doc/${page}.6 top LIMIT_COUNT 1)
    if(NOT top MATCHES "\"ostrel ${PROJECT_VERSION}\"")
        message(FATAL_ERROR "doc/${page}.6 does not name release ${PROJECT_VERSION}")
    endif()
endforeach()

if(WIN32)
    install(TARGETS ${OSTREL_PROGRAMS} RUNTIME DESTINATION .)
    # Text files as Notepad reads them: CR LF line ends and a .txt name. INSTALLING.txt holds
    # what the README leaves to doc/installing.md: WinBoard's set-up and the Windows log.
    foreach(text README.md LICENSE doc/installing.md)
        file(READ ${PROJECT_SOURCE_DIR}/${text} content)
        string(REPLACE "\r\n" "\n" content "${content}")
        string(REPLACE "\n" "\r\n" content "${content}")
        get_filename_component(stem ${text} NAME_WE)
        string(TOUPPER ${stem} stem)
        file(WRITE ${CMAKE_BINARY_DIR}/package/${stem}.txt "${content}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${text})
        install(FILES ${CMAKE_BINARY_DIR}/package/${stem}.txt DESTINATION .)
    endforeach()
else()
    set(OSTREL_INSTALL_GAMESDIR games CACHE STRING "Where the programs go, under the prefix")
    set(OSTREL_INSTALL_MANDIR share/man/man6 CACHE STRING "Where the manual pages go")
    set(OSTREL_INSTALL_PLUGINDIR share/games/plugins CACHE STRING
        "Where the xboard plugin entry (xboard/) and the logo (logos/) go")
    set(OSTREL_INSTALL_DOCDIR share/doc/ostrel CACHE STRING "Where the copyright file goes")

    install(TARGETS ${OSTREL_PROGRAMS} RUNTIME DESTINATION ${OSTREL_INSTALL_GAMESDIR})
    install(FILES packaging/ostrel.eng DESTINATION ${OSTREL_INSTALL_PLUGINDIR}/xboard)
    install(FILES packaging/ostrel.png DESTINATION ${OSTREL_INSTALL_PLUGINDIR}/logos)
    install(FILES packaging/copyright DESTINATION ${OSTREL_INSTALL_DOCDIR})

    # Manual pages and the changelog are installed compressed, as Debian wants them: gzip
    # with the best compression and no name or time stamp inside.
    # The shell redirection needs the folder, which not every generator creates for an output.
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
    set(compressed)
    foreach(source doc/ostrel.6 doc/ostrel-perft.6 doc/ostrel-bench.6 packaging/changelog)
        get_filename_component(name ${source} NAME)
        set(output ${CMAKE_BINARY_DIR}/package/${name}.gz)
        add_custom_command(OUTPUT ${output}
                           COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/${source} > ${output}
                           DEPENDS ${PROJECT_SOURCE_DIR}/${source}
                           COMMENT "Compressing ${source}" VERBATIM)
        list(APPEND compressed ${output})
    endforeach()
    add_custom_target(ostrel_docs ALL DEPENDS ${compressed})
    list(POP_BACK compressed changelog)
    install(FILES ${compressed} DESTINATION ${OSTREL_INSTALL_MANDIR})
    install(FILES ${changelog} DESTINATION ${OSTREL_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR "The ostrel developers")
set(CPACK_PACKAGE_CONTACT "${OSTREL_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small chess engine for xboard")
set(CPACK_PACKAGE_DESCRIPTION
    "ostrel is a chess engine for the xboard/WinBoard engine protocol. It plays one\n"
    "side of a game under a chess GUI, answering with a move found by a full-width\n"
    "alpha-beta search four plies deep. Its play is deterministic: the same game\n"
    "always gets the same replies.\n"
    "\n"
    "The package registers the engine with xboard, which lists it in its engine\n"
    "menu, and includes ostrel-perft, which counts the move tree, and ostrel-bench,\n"
    "which times the search.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build.*/")

# Debian: ostrel_VERSION_ARCH.deb, installed under /usr, with its library needs computed by
# dpkg-shlibdeps.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard | pychess")
set(CPACK_DEBIAN_PACKAGE_PROVIDES "chess-engine")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Windows: ostrel-VERSION-win64.zip, one folder of that name inside.
if(WIN32)
    set(CPACK_PACKAGE_FILE_NAME ostrel-${PROJECT_VERSION}-win64)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()

include(CPack)
