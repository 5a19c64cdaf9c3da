# Install rules and the Debian package. An installed tree is laid out as
#   bin/pellucor, bin/tarnwick                    the programs (RUNPATH to the private folder below)
#   lib/<triplet>/quillmere/libmendrel.so         the shared library of the viewers, private to them
#   lib/<triplet>/quillmere/Ostrane.app           the disc viewer's bundle as it goes on a disc: its
#                                                 program, and links to the library and to its data
#   bin/ostrane                                   a link to that program
#   share/quillmere/<program>/                    pellucor's bundle contents, tarnwick's help pages,
#                                                 the disc viewer's resources, found relative to the
#                                                 programs
#   share/applications, share/icons/hicolor,      the desktop entries, their icons and their metadata
#   share/metainfo
#   share/man/man1, share/doc/quillmere           the manual pages, the copyright and the changelog
# and runs from anywhere once the build folder is gone. The library sits once in the private folder:
# the bundles link to it, and a disc being written gets copies of what the links lead to.

if(CMAKE_LIBRARY_ARCHITECTURE)
  set(QM_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/quillmere)
else()
  set(QM_PRIVATE_LIBDIR lib/quillmere)
endif()
set(QM_INSTALL_RPATH "\$ORIGIN/../${QM_PRIVATE_LIBDIR}")
# A link from folder `from` to `to`, both below the prefix, as a relative path (a tree moved whole
# keeps its links).
function(qm_relative_link var from to)
  file(RELATIVE_PATH _rel /prefix/${from} /prefix/${to})
  set(${var} ${_rel} PARENT_SCOPE)
endfunction()
# Makes the symbolic link `name` (below the prefix) to `target` at install time.
function(qm_install_link name target)
  get_filename_component(_dir ${name} DIRECTORY)
  install(CODE "
    set(_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${_dir}\")
    file(MAKE_DIRECTORY \"\${_dir}\")
    file(REMOVE_RECURSE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${name}\")
    file(CREATE_LINK \"${target}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${name}\" SYMBOLIC)
  ")
endfunction()

set(_library_files OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(TARGET mendrel)
  install(TARGETS mendrel LIBRARY DESTINATION ${QM_PRIVATE_LIBDIR} PERMISSIONS ${_library_files})
endif()

if(TARGET pellucor)
  set_target_properties(pellucor PROPERTIES INSTALL_RPATH "${QM_INSTALL_RPATH}")
  install(TARGETS pellucor RUNTIME DESTINATION bin)
  # The bundle's contents as the build writes them (pictures, .ui files, help book, guide, the empty
  # database and the disc files), without what a run in the build tree left beside the database, and
  # with the disc files' viewer a link to the installed disc viewer's bundle.
  install(DIRECTORY ${PROJECT_BINARY_DIR}/mac/viewer/app/Contents DESTINATION share/quillmere/pellucor
          USE_SOURCE_PERMISSIONS
          PATTERN "*.db-shm" EXCLUDE PATTERN "*.db-wal" EXCLUDE PATTERN "*.db-journal" EXCLUDE
          REGEX "/Resources/CDRFiles/Ostrane\\.app$" EXCLUDE)
  set(_cdr share/quillmere/pellucor/Contents/Resources/CDRFiles)
  qm_relative_link(_to ${_cdr} ${QM_PRIVATE_LIBDIR}/Ostrane.app)
  qm_install_link(${_cdr}/Ostrane.app ${_to})
endif()

if(TARGET ostrane)
  # The disc viewer stays the bundle it is on a disc and finds its library beside itself only (a disc
  # must never pick up another copy): its program and a link to the library lie in the private folder,
  # its Info.json and resources under share/, reached through links of the same names.
  set(_app ${QM_PRIVATE_LIBDIR}/Ostrane.app)
  set(_data share/quillmere/Ostrane.app)
  install(TARGETS ostrane RUNTIME DESTINATION ${_app}/Contents/MacOS)
  install(FILES ${OSTRANE_BUNDLE}/Contents/MacOS/qt.conf DESTINATION ${_app}/Contents/MacOS)
  # The libraries, plug-ins and fonts it carries are links to the system's files (a disc being written
  # gets copies of what they lead to). In /usr they are made relative, as Debian keeps links inside /usr.
  install(DIRECTORY ${OSTRANE_BUNDLE}/Contents/Frameworks ${OSTRANE_BUNDLE}/Contents/PlugIns
          DESTINATION ${_app}/Contents)
  install(DIRECTORY ${OSTRANE_BUNDLE}/Contents DESTINATION ${_data} USE_SOURCE_PERMISSIONS
          PATTERN "MacOS" EXCLUDE PATTERN "Frameworks" EXCLUDE PATTERN "PlugIns" EXCLUDE)
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      foreach(_folder ${_app}/Contents/Frameworks ${_app}/Contents/PlugIns ${_data}/Contents/Resources/Fonts)
        file(GLOB_RECURSE _links LIST_DIRECTORIES false \"\$ENV{DESTDIR}/usr/\${_folder}/*\")
        foreach(_link \${_links})
          if(IS_SYMLINK \"\${_link}\")
            file(READ_SYMLINK \"\${_link}\" _to)
            if(_to MATCHES \"^/usr/\")
              string(REPLACE \"\$ENV{DESTDIR}\" \"\" _at \"\${_link}\")
              get_filename_component(_at \"\${_at}\" DIRECTORY)
              file(RELATIVE_PATH _rel \"\${_at}\" \"\${_to}\")
              file(REMOVE \"\${_link}\")
              file(CREATE_LINK \"\${_rel}\" \"\${_link}\" SYMBOLIC)
            endif()
          endif()
        endforeach()
      endforeach()
    endif()
  ")
  qm_relative_link(_to ${_app}/Contents/MacOS ${QM_PRIVATE_LIBDIR}/libmendrel.so)
  qm_install_link(${_app}/Contents/MacOS/libmendrel.so ${_to})
  foreach(item Info.json Resources)
    qm_relative_link(_to ${_app}/Contents ${_data}/Contents/${item})
    qm_install_link(${_app}/Contents/${item} ${_to})
  endforeach()
  qm_relative_link(_to bin ${_app}/Contents/MacOS/ostrane)
  qm_install_link(bin/ostrane ${_to})
endif()

if(TARGET tarnwick)
  set_target_properties(tarnwick PROPERTIES INSTALL_RPATH "${QM_INSTALL_RPATH}")
  install(TARGETS tarnwick RUNTIME DESTINATION bin)
  # Its help pages lie in "help" beside the program in the build tree.
  install(DIRECTORY ${PROJECT_BINARY_DIR}/windows/app/help DESTINATION share/quillmere/tarnwick OPTIONAL)
endif()

# Desktop integration: an entry per viewer for DICOM files, their icons and their AppStream metadata.
# Outside /usr the programs' folder is seldom on the desktop's PATH (/opt/quillmere/bin), so the
# entries name the installed program by its full path there.
foreach(program pellucor tarnwick)
  install(CODE "
    file(READ \"${PROJECT_SOURCE_DIR}/resources/desktop/quillmere-${program}.desktop\" _entry)
    if(NOT CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(_exec \"\${CMAKE_INSTALL_PREFIX}/bin/${program}\")
      if(_exec MATCHES \" \")
        set(_exec \"\\\"\${_exec}\\\"\")
      endif()
      string(REPLACE \"\nExec=${program} \" \"\nExec=\${_exec} \" _entry \"\${_entry}\")
    endif()
    set(_to \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/quillmere-${program}.desktop\")
    message(STATUS \"Installing: \${_to}\")
    file(WRITE \"\${_to}\" \"\${_entry}\")
  ")
endforeach()
foreach(size 48 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/icons/${size}/quillmere-pellucor.png
                ${PROJECT_SOURCE_DIR}/resources/desktop/icons/${size}/quillmere-tarnwick.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/org.quillmere.pellucor.metainfo.xml
              ${PROJECT_SOURCE_DIR}/resources/desktop/org.quillmere.tarnwick.metainfo.xml
        DESTINATION share/metainfo)

# The manual pages: their texts from resources/man/pages.json, the options from each program's --help.
if(TARGET pellucor AND TARGET ostrane AND TARGET tarnwick)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(_man ${PROJECT_BINARY_DIR}/man)
  set(_pages ${_man}/pellucor.1.gz ${_man}/ostrane.1.gz ${_man}/tarnwick.1.gz)
  add_custom_command(OUTPUT ${_pages}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make_man_pages.py
            ${PROJECT_SOURCE_DIR}/resources/man/pages.json ${_man} ${PROJECT_VERSION}
            pellucor=$<TARGET_FILE:pellucor> ostrane=$<TARGET_FILE:ostrane> tarnwick=$<TARGET_FILE:tarnwick>
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_man_pages.py ${PROJECT_SOURCE_DIR}/resources/man/pages.json
            pellucor ostrane ostrane_bundle tarnwick
    COMMENT "Writing the manual pages"
    VERBATIM)
  add_custom_target(man_pages ALL DEPENDS ${_pages})
  install(FILES ${_pages} DESTINATION share/man/man1)
endif()

# The copyright and the changelog, as Debian keeps them for every package.
set(_changelog ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${_changelog}
  COMMAND Python3::Interpreter -c
          "import gzip,sys; d=open(sys.argv[1],'rb').read(); o=open(sys.argv[2],'wb'); z=gzip.GzipFile(filename='',mode='wb',fileobj=o,compresslevel=9,mtime=0); z.write(d); z.close(); o.close()"
          ${PROJECT_SOURCE_DIR}/resources/debian/changelog ${_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/debian/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${_changelog} DESTINATION share/doc/quillmere)

# cpack -G DEB (from the build folder) writes quillmere_<version>-1_<arch>.deb, its files stripped; its
# dependencies come from dpkg-shlibdeps over the installed programs and library.
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR "Quillmere LTD")
set(CPACK_PACKAGE_CONTACT "The Quillmere developers <quillmere@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DICOM viewers with a study database and a DICOM network node")
set(CPACK_PACKAGE_DESCRIPTION
    "Pellucor, a DICOM viewer with a local study database, a DICOM node, printing\nand batch tools; Ostrane and Tarnwick, viewers of patient discs.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The first package of this version: quillmere_<version>-1_<arch>.deb, with changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# libmendrel.so comes with the package: dpkg-shlibdeps finds it in the staged tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "\${CPACK_TEMPORARY_DIRECTORY}/usr/${QM_PRIVATE_LIBDIR}")
# Fonts and plugins the programs load at run time, which no ELF dependency names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, fonts-liberation2, qt6-image-formats-plugins, qt6-qpa-plugins, libgl1-mesa-dri")
# Installed by default but not required: the fonts of the Hebrew, Arabic, CJK and Devanagari
# interfaces, and the opener of help pages and guides (the programs show their own help without it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, fonts-noto-cjk, xdg-utils")
set(CPACK_STRIP_FILES ON)
# Installed-Size as dpkg counts it: links at their own size.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebInstalledSize.cmake)
include(CPack)
