# The layers of libresident. Each module folder declares itself with
#
#   resident_layer(<name> DEPENDS <lower layers...> LIBRARIES <packages...>
#                  PUBLIC_HEADERS <headers a main-logic module may include...>)
#
# and becomes the object library resident_<name>. A layer sees the headers of
# the layers it depends on (and of theirs) and nothing else: its include path
# is a folder of links to exactly those modules, so an include that points up
# or sideways fails to compile. The layers are folded into the one shared
# libresident; only the public headers are installed.
#
# scripts/check-layers reads the same declarations and names the file and the
# rule when an include breaks them.

set_property(GLOBAL PROPERTY RESIDENT_LAYERS "")

# The public headers as the install lays them out (include/<layer>/...), as
# links into the source tree: code built in this tree against the package
# (demo/, the main-logic fixtures of the tests) uses this folder and nothing
# else, so it cannot reach an internal header either.
set(RESIDENT_PUBLIC_INCLUDE_DIR ${PROJECT_BINARY_DIR}/public/include)
file(REMOVE_RECURSE ${RESIDENT_PUBLIC_INCLUDE_DIR})
file(MAKE_DIRECTORY ${RESIDENT_PUBLIC_INCLUDE_DIR})

function(resident_layer name)
  cmake_parse_arguments(L "" "" "DEPENDS;LIBRARIES;PUBLIC_HEADERS" ${ARGN})
  set(closure ${name})
  foreach(dep IN LISTS L_DEPENDS)
    if(NOT TARGET resident_${dep})
      message(FATAL_ERROR "layer '${name}' depends on '${dep}', which is not declared below it")
    endif()
    get_property(dep_closure GLOBAL PROPERTY RESIDENT_LAYER_CLOSURE_${dep})
    list(APPEND closure ${dep_closure})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set_property(GLOBAL PROPERTY RESIDENT_LAYER_CLOSURE_${name} ${closure})
  set_property(GLOBAL APPEND PROPERTY RESIDENT_LAYERS ${name})

  set(view ${PROJECT_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(module IN LISTS closure)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${module} ${view}/${module} SYMBOLIC)
  endforeach()

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(resident_${name} OBJECT ${sources})
  target_include_directories(resident_${name} PRIVATE ${view})
  list(REMOVE_ITEM closure ${name})
  foreach(dep IN LISTS closure)
    target_link_libraries(resident_${name} PRIVATE resident_${dep})
  endforeach()
  target_link_libraries(resident_${name} PUBLIC ${L_LIBRARIES})
  # Nothing replaces the library's own functions at load time, so calls
  # inside it may go direct (and be inlined) instead of through its symbol table.
  target_compile_options(resident_${name} PRIVATE -fno-semantic-interposition)
  resident_warnings(resident_${name})

  foreach(header IN LISTS L_PUBLIC_HEADERS)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "layer '${name}': public header ${header} does not exist")
    endif()
    get_filename_component(subdir ${header} DIRECTORY)
    file(MAKE_DIRECTORY ${RESIDENT_PUBLIC_INCLUDE_DIR}/${name}/${subdir})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${RESIDENT_PUBLIC_INCLUDE_DIR}/${name}/${header} SYMBOLIC)
    install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/resident/${name}/${subdir})
  endforeach()
endfunction()
