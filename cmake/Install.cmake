include(CMakePackageConfigHelpers)

install(TARGETS resident EXPORT residentTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(module IN LISTS RESIDENT_MODULES)
  install(DIRECTORY ${module}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/resident/${module}
          FILES_MATCHING PATTERN "*.h")
endforeach()
install(EXPORT residentTargets NAMESPACE resident::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/resident)
configure_package_config_file(cmake/residentConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/residentConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/resident)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/residentConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/residentConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/residentConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/resident)
