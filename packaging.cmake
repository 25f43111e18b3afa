# Installation and the Debian package.
#
#   cmake --install build --prefix /usr/local   programs, manual pages, docs,
#                                               the sample BBS
#   cpack --config build/CPackConfig.cmake      bbs-dos-tools_<version>_<arch>.deb
include(GNUInstallDirs)

set(BBS_PACKAGE_NAME bbs-dos-tools)
set(BBS_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${BBS_PACKAGE_NAME})

set(CPACK_PACKAGE_CONTACT "BBS DOS tools maintainers <maintainers@bbs-dos-tools.example>")

if(WIN32)
  # The Windows ZIP, for a sysop who does not build: one folder
  # bbs-dos-tools-<version>-win64 with the three programs, the licence, the
  # manual pages as text, the docs and the sample BBS.
  #   cpack --config build-win/CPackConfig.cmake   (scripts/windows-zip.sh)
  # Texts get CR LF line ends, as Windows editors expect them.
  install(TARGETS quorvel pellucid bbsview DESTINATION .)
  find_program(BBS_GROFF groff)
  set(bbs_text_dir ${CMAKE_CURRENT_BINARY_DIR}/windows-text)
  set(bbs_text_files)
  function(bbs_windows_text output)
    add_custom_command(OUTPUT ${bbs_text_dir}/${output} ${ARGN} VERBATIM)
    set(bbs_text_files ${bbs_text_files} ${bbs_text_dir}/${output} PARENT_SCOPE)
  endfunction()
  file(MAKE_DIRECTORY ${bbs_text_dir})
  if(BBS_GROFF)
    foreach(page quorvel pellucid bbsview)
      set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.1)
      # Plain text: no escape sequences, and the overstrikes that remain
      # (a bullet is "+", backspace, "o") taken out.
      bbs_windows_text(${page}.txt
                       COMMAND sh -c "LC_ALL=C.UTF-8 MANWIDTH=80 \"$0\" -man -Tascii -P-cbu \"$1\" | sed -e 's/.\\x08//g' -e 's/$/\\r/' > \"$2\""
                               ${BBS_GROFF} ${source} ${bbs_text_dir}/${page}.txt
                       DEPENDS ${source})
    endforeach()
  else()
    message(WARNING "no groff: the Windows ZIP gets no manual pages as text")
  endif()
  foreach(doc LICENSE README.md docs/quorvel.md docs/pellucid.md docs/reliability.md)
    get_filename_component(name ${doc} NAME_WE)
    get_filename_component(extension ${doc} EXT)
    if(extension STREQUAL "")
      set(extension .txt)
    endif()
    bbs_windows_text(${name}${extension}
                     COMMAND sh -c "sed 's/$/\\r/' \"$0\" > \"$1\""
                             ${PROJECT_SOURCE_DIR}/${doc} ${bbs_text_dir}/${name}${extension}
                     DEPENDS ${PROJECT_SOURCE_DIR}/${doc})
  endforeach()
  add_custom_target(windows_text ALL DEPENDS ${bbs_text_files})
  install(FILES ${bbs_text_files} DESTINATION .)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/bbs DESTINATION examples)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/make-sample-bbs.py DESTINATION examples)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/pellucid/PELLUCID.CFG
                ${PROJECT_SOURCE_DIR}/examples/pellucid/FAX.LOG
                ${PROJECT_SOURCE_DIR}/examples/pellucid/showmsg.py
          DESTINATION examples/pellucid)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME ${BBS_PACKAGE_NAME})
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME ${BBS_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

install(TARGETS quorvel pellucid bbsview DESTINATION ${CMAKE_INSTALL_BINDIR})
# The emulator bridge is built on POSIX hosts only.
set(bbs_manual_pages quorvel pellucid bbsview)
if(TARGET dosbridge)
  install(TARGETS dosbridge DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND bbs_manual_pages dosbridge)
endif()
# A stripped install (cmake --install --strip, and the package) also drops
# the compilers' .comment and .note sections, which only tell how the
# programs were built, as Debian's own packages do.
if(CMAKE_OBJCOPY AND NOT WIN32)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program ${bbs_manual_pages})
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
endif()

# Manual pages and the changelog are installed compressed, as Debian has
# them (gzip -9n: the smallest form, and no time stamp, so that the same
# sources give the same package). A host without gzip installs the pages
# as they are.
find_program(BBS_GZIP gzip)
set(bbs_packed_dir ${CMAKE_CURRENT_BINARY_DIR}/packed)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${bbs_packed_dir}/changelog @ONLY)
if(BBS_GZIP)
  set(bbs_packed_files)
  foreach(page IN LISTS bbs_manual_pages)
    set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.1)
    add_custom_command(OUTPUT ${bbs_packed_dir}/${page}.1.gz
                       COMMAND ${BBS_GZIP} -9n -c ${source} > ${bbs_packed_dir}/${page}.1.gz
                       DEPENDS ${source} VERBATIM)
    list(APPEND bbs_packed_files ${bbs_packed_dir}/${page}.1.gz)
  endforeach()
  add_custom_command(OUTPUT ${bbs_packed_dir}/changelog.gz
                     COMMAND ${BBS_GZIP} -9n -c ${bbs_packed_dir}/changelog
                             > ${bbs_packed_dir}/changelog.gz
                     DEPENDS ${bbs_packed_dir}/changelog VERBATIM)
  add_custom_target(packed_docs ALL DEPENDS ${bbs_packed_files} ${bbs_packed_dir}/changelog.gz)
  install(FILES ${bbs_packed_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${bbs_packed_dir}/changelog.gz DESTINATION ${BBS_DOC_DIR})
else()
  list(TRANSFORM bbs_manual_pages REPLACE "(.+)" "${PROJECT_SOURCE_DIR}/docs/man/\\1.1"
       OUTPUT_VARIABLE bbs_plain_pages)
  install(FILES ${bbs_plain_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${bbs_packed_dir}/changelog DESTINATION ${BBS_DOC_DIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/docs/quorvel.md ${PROJECT_SOURCE_DIR}/docs/pellucid.md
              ${PROJECT_SOURCE_DIR}/docs/reliability.md
              ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${BBS_DOC_DIR})
# The sample BBS and the message viewer, laid out as in the source tree's
# examples/, so that the README's tour works from the installed package.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/bbs DESTINATION ${BBS_DOC_DIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/examples/make-sample-bbs.py
        DESTINATION ${BBS_DOC_DIR}/examples)
# A commented settings file to copy to /etc/bbs-dos-tools.conf; the package
# installs none there itself, so that no setting is in force until the
# sysop makes one.
install(FILES ${PROJECT_SOURCE_DIR}/examples/bbs-dos-tools.conf
        DESTINATION ${BBS_DOC_DIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/examples/pellucid/PELLUCID.CFG
              ${PROJECT_SOURCE_DIR}/examples/pellucid/FAX.LOG
              ${PROJECT_SOURCE_DIR}/examples/pellucid/showmsg.py
        DESTINATION ${BBS_DOC_DIR}/examples/pellucid)
# The fax software's hooks, which give pellucid each received fax, and
# their pellucid configuration.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/examples/fax/new_fax
                 ${PROJECT_SOURCE_DIR}/examples/fax/hylafax-faxrcvd
                 ${PROJECT_SOURCE_DIR}/examples/fax/efax-notify
        DESTINATION ${BBS_DOC_DIR}/examples/fax)
install(FILES ${PROJECT_SOURCE_DIR}/examples/fax/FaxDispatch
              ${PROJECT_SOURCE_DIR}/examples/fax/FAXHOOK.CFG
        DESTINATION ${BBS_DOC_DIR}/examples/fax)
# The batch file and the systemd unit of the emulator bridge.
if(TARGET dosbridge)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/dosbox/QUORVEL.BAT
                ${PROJECT_SOURCE_DIR}/examples/dosbox/dosbridge.service
          DESTINATION ${BBS_DOC_DIR}/examples/dosbox)
endif()

set(CPACK_GENERATOR DEB)
# Texts reach CPack as written (the description has a backslash).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME ${BBS_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "BBS DOS tools")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Native Linux ports of two MS-DOS BBS utilities, and a display-file viewer")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "quorvel builds the colour display file DISPLAY\\DIRSALL.BBS that lists the
file areas the caller on line may see; pellucid announces a received fax with
a FidoNet stored netmail message; bbsview shows display files with their @X
colour codes on a terminal or as an HTML page. The programs work on the
BBS's own DOS data files, with DOS drive letters mapped to host directories.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The docs convert line ends with unix2dos and run the sample's scripts with
# python3.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dos2unix, python3")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only what is installed above goes into the package.
set(CPACK_DEB_COMPONENT_INSTALL OFF)

# The library dependencies come from the binaries themselves where the tool
# for that is at hand; a plain C++ program otherwise needs these two.
find_program(BBS_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(BBS_DEB_ARCHITECTURE)
  # A cross build (cmake/linux-cross.cmake): the package is for the target,
  # whose libraries dpkg-shlibdeps cannot look up on this machine. The
  # programs need the C library they were built against, as its shlibs file
  # would say, and the C++ one unless it is linked in.
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${BBS_DEB_ARCHITECTURE})
  file(WRITE ${CMAKE_BINARY_DIR}/glibc-version.cpp "#include <features.h>\nGLIBC __GLIBC__.__GLIBC_MINOR__\n")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -E -P ${CMAKE_BINARY_DIR}/glibc-version.cpp
                  OUTPUT_VARIABLE bbs_glibc RESULT_VARIABLE bbs_glibc_result)
  string(REGEX MATCH "GLIBC ([0-9]+) *\\. *([0-9]+)" bbs_glibc "${bbs_glibc}")
  if(NOT bbs_glibc_result EQUAL 0 OR NOT bbs_glibc)
    message(FATAL_ERROR "cannot tell the version of the target's C library")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${CMAKE_MATCH_1}.${CMAKE_MATCH_2})")
  if(NOT BBS_STATIC_CXX)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libstdc++6, libgcc-s1")
  endif()
elseif(BBS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

include(CPack)
