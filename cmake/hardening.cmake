# Release and package builds are hardened the way Debian builds its packages:
# the flags come from dpkg-buildflags with every hardening feature on, or
# from a plain equivalent list where there is no dpkg. Debug and sanitizer
# builds keep their own flags (fortification needs optimisation, and the
# sanitizers do not mix with it). A packager who gives CXXFLAGS or LDFLAGS
# (ZIRK_PACKAGER_CXXFLAGS / _LDFLAGS, from the top) has hardened them already:
# that kind gets nothing more, or dpkg's flags would come twice and put -O2
# back after the packager's own optimisation.
option(ZIRK_HARDEN "Harden release builds (dpkg-buildflags, or a plain equivalent)" ON)
if(NOT ZIRK_HARDEN OR ZIRK_SANITIZE OR ZIRK_TSAN)
  return()
endif()
if(NOT ZIRK_PACKAGER_CXXFLAGS STREQUAL "" AND NOT ZIRK_PACKAGER_LDFLAGS STREQUAL "")
  message(STATUS "Hardened flags: the packager's alone")
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

find_program(ZIRK_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(ZIRK_DPKG_BUILDFLAGS)
set(zirk_compile_flags "")
set(zirk_link_flags "")
if(ZIRK_DPKG_BUILDFLAGS)
  # Run in the source folder: its -ffile-prefix-map maps that folder to ".".
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}"
              ${ZIRK_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    if(kind STREQUAL "LDFLAGS")
      list(APPEND zirk_link_flags ${flags})
    else()
      list(APPEND zirk_compile_flags ${flags})
    endif()
  endforeach()
else()
  list(APPEND zirk_compile_flags -D_FORTIFY_SOURCE=2 -fstack-protector-strong
       -Wformat -Werror=format-security -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
  list(APPEND zirk_link_flags -Wl,-z,relro -Wl,-z,now)
endif()
# Older dpkg (before 1.22) leaves these two out; hardening-check asks for the
# second.
foreach(flag -fstack-clash-protection -fcf-protection)
  if(NOT flag IN_LIST zirk_compile_flags)
    string(MAKE_C_IDENTIFIER "ZIRK_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      list(APPEND zirk_compile_flags ${flag})
    endif()
  endif()
endforeach()
# The build folder's path stays out of the binary as well, so two builds in
# different folders give the same bytes. Of several matching maps the last
# one counts, so this one wins for a build folder inside the sources.
list(APPEND zirk_compile_flags -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)

if(NOT ZIRK_PACKAGER_CXXFLAGS STREQUAL "")
  set(zirk_compile_flags "")
endif()
if(NOT ZIRK_PACKAGER_LDFLAGS STREQUAL "")
  set(zirk_link_flags "")
endif()

set(zirk_hardened_config "$<NOT:$<CONFIG:Debug>>")
add_compile_options("$<${zirk_hardened_config}:${zirk_compile_flags}>")
add_link_options("$<${zirk_hardened_config}:${zirk_link_flags}>")
message(STATUS "Hardened flags for release builds: ${zirk_compile_flags} ${zirk_link_flags}")
