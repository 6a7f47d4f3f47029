# The Windows download: a zip with pavonis.exe (when the window is built),
# pavonis-scan.exe and a README, made with CPack from a Windows (cross) build:
#
#   cmake --build build-windows --target package     # build-windows/Pavonis-<version>-win64.zip
#
# Everything is installed under the component "windows_zip", so install
# rules of other packages in the project stay out of the zip.
set(PAVONIS_WINDOWS_COMPONENT windows_zip)
install(TARGETS pavonis-scan RUNTIME DESTINATION . COMPONENT ${PAVONIS_WINDOWS_COMPONENT})
if(TARGET pavonis_win32)
  install(TARGETS pavonis_win32 RUNTIME DESTINATION . COMPONENT ${PAVONIS_WINDOWS_COMPONENT})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION . COMPONENT ${PAVONIS_WINDOWS_COMPONENT})

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Pavonis)
set(CPACK_PACKAGE_VENDOR Pavonis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Pavonis-${PROJECT_VERSION}-win64)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${PAVONIS_WINDOWS_COMPONENT})
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
