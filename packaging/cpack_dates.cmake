# Read by cpack before it packs. CPack dates every file of the Debian package
# with SOURCE_DATE_EPOCH when it is set, so a package built from one commit
# is the same byte for byte whenever and wherever it is built: the dates are
# the commit's, else the release's (a source tree without git). A date the
# builder sets in the environment wins, as everywhere in Debian.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(zirk_epoch "")
  if(CPACK_ZIRK_GIT)
    execute_process(COMMAND ${CPACK_ZIRK_GIT} -C ${CPACK_ZIRK_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE zirk_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                    RESULT_VARIABLE failed)
    if(failed)
      set(zirk_epoch "")
    endif()
  endif()
  if(NOT zirk_epoch MATCHES "^[0-9]+$")
    set(zirk_epoch ${CPACK_ZIRK_RELEASE_EPOCH})
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${zirk_epoch})
endif()
