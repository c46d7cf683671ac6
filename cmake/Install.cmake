# What `cmake --install` puts where (GNUInstallDirs), and the Debian package.
# The programs find the resource library through their relative run path and
# their data through their own place, so the tree can be moved as a whole.

foreach(program vorlinde-render vtwtool vorlinde-micro)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The package export's viewer stub, where the programs look for it.
if(TARGET vorlinde-micro)
  install(PROGRAMS $<TARGET_FILE:vorlinde-micro> DESTINATION ${VORLINDE_INSTALL_PKGDATADIR} RENAME _micro.ext)
endif()

# The sample tour, ready to open.
if(TARGET samples)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/samples/ DESTINATION ${VORLINDE_INSTALL_PKGDATADIR}/samples
    FILES_MATCHING PATTERN "*.jpg" PATTERN "*.vtw" PATTERN "*.html" PATTERN "CMakeFiles" EXCLUDE)
endif()
# The manual, the same pages the viewer's help window shows.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/resources/library/help/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/manual
  FILES_MATCHING PATTERN "*.html")
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `make package`: a Debian package whose dependencies come from the libraries
# the installed programs link (dpkg-shlibdeps), plus what is loaded at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlinde)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vorlinde")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer for 360-degree panoramas and virtual tours")
set(CPACK_PACKAGE_DESCRIPTION "Opens panorama pictures, world files describing tours of several scenes\nand web pages whose parameters describe one, and lets you look around in them.")
set(CPACK_PACKAGE_CONTACT "Vorlinde developers <developers@vorlinde.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# The window system plugins are loaded by Qt at run time, which
# dpkg-shlibdeps cannot see; opening links needs xdg-open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-dejavu-core")
include(CPack)
