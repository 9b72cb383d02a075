# Run by CPack on its staging folder before it builds the Debian package:
# Debian keeps the commands of games in /usr/games. The launcher finds the
# game relative to itself, and games/ sits beside bin/, so it works as is.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${usr}/${CPACK_ZIRK_BINDIR}/zirkulon")
  message(FATAL_ERROR "no zirkulon command in ${usr}/${CPACK_ZIRK_BINDIR}")
endif()
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${usr}/${CPACK_ZIRK_BINDIR}/zirkulon" "${usr}/games/zirkulon")
file(GLOB left "${usr}/${CPACK_ZIRK_BINDIR}/*")
if(NOT left)
  file(REMOVE_RECURSE "${usr}/${CPACK_ZIRK_BINDIR}")
endif()
# CPack makes the folders above the installed files with the builder's
# umask; the package's folders are the same for everyone.
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS folders ITEMS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(CHMOD "${path}" DIRECTORY_PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  endif()
endforeach()
