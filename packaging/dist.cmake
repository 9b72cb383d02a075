# Run by the dist target: the release tarball NAME.tar.gz in OUT, made by git
# from the last commit of SOURCE, so that nothing untracked and no build
# folder can slip in. git dates every file by the commit and compresses
# without a time stamp, so one commit always gives the same bytes.
if(NOT GIT)
  message(FATAL_ERROR "dist needs git")
endif()
execute_process(COMMAND ${GIT} -C ${SOURCE} rev-parse --verify --quiet HEAD
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "dist packs the last commit, and ${SOURCE} is no git checkout with one")
endif()
execute_process(COMMAND ${GIT} -C ${SOURCE} status --porcelain --untracked-files=no
                OUTPUT_VARIABLE changed OUTPUT_STRIP_TRAILING_WHITESPACE)
if(changed)
  message(WARNING "Changes not committed are not in ${NAME}.tar.gz:\n${changed}")
endif()
# A tracked file the ignore rules name (a compiled .pyc, say) is a build's
# leftover that slipped into version control: the tarball would ship it.
execute_process(COMMAND ${GIT} -C ${SOURCE} ls-files --cached --ignored --exclude-standard
                OUTPUT_VARIABLE ignored OUTPUT_STRIP_TRAILING_WHITESPACE)
if(ignored)
  message(FATAL_ERROR "dist ships every tracked file, and these are build leftovers the ignore rules name:\n${ignored}")
endif()
execute_process(COMMAND ${GIT} -C ${SOURCE} archive --format=tar.gz --prefix=${NAME}/
                        -o ${OUT}/${NAME}.tar.gz HEAD
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "git archive failed")
endif()
message(STATUS "Made ${OUT}/${NAME}.tar.gz")
