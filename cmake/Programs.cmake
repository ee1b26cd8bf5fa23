# The installed programs find libresident beside them (<prefix>/lib), so they
# run from the install prefix with nothing on LD_LIBRARY_PATH.
function(resident_install_program target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# Declared before any other install rule, so it runs first at install time: a build folder that made only some targets (the
# demo builds the player alone) is refused with what to build, instead of
# failing halfway through the copy on the first file that is not there.
function(resident_install_precheck)
  set(files "")
  foreach(target IN LISTS ARGN)
    list(APPEND files "$<TARGET_FILE:${target}>")
  endforeach()
  install(CODE "
    set(missing \"\")
    foreach(file IN ITEMS ${files})
      if(NOT EXISTS \"\${file}\")
        list(APPEND missing \"\${file}\")
      endif()
    endforeach()
    if(missing)
      list(JOIN missing \"\n  \" listed)
      message(FATAL_ERROR \"install: not built yet:\n  \${listed}\n\"
                          \"Build everything first: cmake --build ${PROJECT_BINARY_DIR}\")
    endif()")
endfunction()
