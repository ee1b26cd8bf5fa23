include(CMakePackageConfigHelpers)

install(TARGETS resident EXPORT residentTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The public headers are installed by each layer (cmake/Layers.cmake).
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

# The application folder, where the installed player looks for it relative to
# its own location (<prefix>/bin/../share/resident/app).
install(DIRECTORY app/ DESTINATION ${CMAKE_INSTALL_DATADIR}/resident/app)
