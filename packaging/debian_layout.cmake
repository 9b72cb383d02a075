# Run by CPack on its staging folder before it builds the Debian package.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${usr}/${CPACK_ZIRK_COMMAND_DIR}/zirkulon")
  message(FATAL_ERROR "no zirkulon command in ${usr}/${CPACK_ZIRK_COMMAND_DIR}")
endif()
# Debian keeps the commands of games in /usr/games. A build configured for
# another prefix has its command in bin/; the launcher finds the game
# relative to itself, and games/ sits beside bin/, so it works as is.
if(NOT CPACK_ZIRK_LAYOUT STREQUAL "games")
  message(FATAL_ERROR "the Debian package wants ZIRK_INSTALL_LAYOUT=games, not ${CPACK_ZIRK_LAYOUT}")
endif()
if(NOT CPACK_ZIRK_COMMAND_DIR STREQUAL "games")
  if(CPACK_ZIRK_COMMAND_DIR MATCHES "/")
    message(FATAL_ERROR "the command's folder ${CPACK_ZIRK_COMMAND_DIR} does not sit beside games/")
  endif()
  file(MAKE_DIRECTORY "${usr}/games")
  file(RENAME "${usr}/${CPACK_ZIRK_COMMAND_DIR}/zirkulon" "${usr}/games/zirkulon")
  file(GLOB left "${usr}/${CPACK_ZIRK_COMMAND_DIR}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${usr}/${CPACK_ZIRK_COMMAND_DIR}")
  endif()
endif()
# Debian's copyright file holds the licence, in its own format, and the
# package has a changelog in Debian's: both replace upstream's LICENSE.
set(doc "${usr}/${CPACK_ZIRK_DOC_DIR}")
file(REMOVE "${doc}/LICENSE")
file(COPY ${CPACK_ZIRK_DEBIAN_DOCS} DESTINATION "${doc}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# CPack makes the folders above the installed files with the builder's
# umask; the package's folders are the same for everyone.
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS folders ITEMS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(CHMOD "${path}" DIRECTORY_PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  endif()
endforeach()
