# Install rules and the Debian package. An installed tree is laid out as
#   bin/pellucor, bin/tarnwick                    the programs (RUNPATH $ORIGIN/../lib)
#   lib/libmendrel.so                             the shared library of pellucor
#   share/quillmere/<program>/                    pellucor's bundle contents, tarnwick's help pages,
#                                                 found relative to the program
#   share/quillmere/Ostrane.app, bin/ostrane      the disc viewer's bundle as it goes on a disc, and a
#                                                 link to its program
#   share/applications, share/icons/hicolor       the desktop entries and their icons
# and runs from anywhere once the build folder is gone.

set(QM_INSTALL_RPATH "\$ORIGIN/../lib")

if(TARGET mendrel)
  install(TARGETS mendrel LIBRARY DESTINATION lib)
endif()

if(TARGET pellucor)
  set_target_properties(pellucor PROPERTIES INSTALL_RPATH "${QM_INSTALL_RPATH}")
  install(TARGETS pellucor RUNTIME DESTINATION bin)
  # The bundle's contents as the build writes them (pictures, .ui files, help book, guide, the empty
  # database and the disc files), without what a run in the build tree left beside the database.
  install(DIRECTORY ${PROJECT_BINARY_DIR}/mac/viewer/app/Contents DESTINATION share/quillmere/pellucor
          USE_SOURCE_PERMISSIONS
          PATTERN "*.db-shm" EXCLUDE PATTERN "*.db-wal" EXCLUDE PATTERN "*.db-journal" EXCLUDE)
endif()

if(TARGET ostrane)
  # The disc viewer stays the bundle it is on a disc, finding its own library beside itself only (a disc
  # must never pick up another copy): Ostrane.app goes in whole, and bin/ostrane links to its program.
  install(DIRECTORY ${OSTRANE_BUNDLE} DESTINATION share/quillmere USE_SOURCE_PERMISSIONS)
  install(CODE "
    set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${_bin}\")
    file(CREATE_LINK ../share/quillmere/Ostrane.app/Contents/MacOS/ostrane \"\${_bin}/ostrane\" SYMBOLIC)
  ")
endif()

if(TARGET tarnwick)
  set_target_properties(tarnwick PROPERTIES INSTALL_RPATH "${QM_INSTALL_RPATH}")
  install(TARGETS tarnwick RUNTIME DESTINATION bin)
  # Its help pages lie in "help" beside the program in the build tree.
  install(DIRECTORY ${PROJECT_BINARY_DIR}/windows/app/help DESTINATION share/quillmere/tarnwick OPTIONAL)
endif()

# Desktop integration: an entry per viewer for DICOM files, and their icons.
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/quillmere-pellucor.desktop
              ${PROJECT_SOURCE_DIR}/resources/desktop/quillmere-tarnwick.desktop
        DESTINATION share/applications)
foreach(size 48 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/icons/${size}/quillmere-pellucor.png
                ${PROJECT_SOURCE_DIR}/resources/desktop/icons/${size}/quillmere-tarnwick.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

# cpack -G DEB (from the build folder) writes quillmere_<version>_<arch>.deb; its dependencies come
# from dpkg-shlibdeps over the installed programs and library.
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR "Quillmere LTD")
set(CPACK_PACKAGE_CONTACT "The Quillmere developers <quillmere@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DICOM viewers with a study database and a DICOM network node")
set(CPACK_PACKAGE_DESCRIPTION
    "Pellucor, a DICOM viewer with a local study database, a DICOM node, printing and batch tools;\nOstrane and Tarnwick, viewers of patient discs.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libmendrel.so comes with the package: dpkg-shlibdeps finds it in the staged tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "\${CPACK_TEMPORARY_DIRECTORY}/usr/lib")
# Fonts and plugins the programs load at run time, which no ELF dependency names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, fonts-liberation2, qt6-image-formats-plugins, qt6-qpa-plugins, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-noto-core, fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
include(CPack)
