# Installs the built tree into a scratch prefix, then configures, builds and
# runs a consumer project that finds it with find_package(resident).
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/prefix
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed")
endif()
# The public surface is installed; internals are not, and neither are the
# build tools' library and headers.
foreach(public host/scene/Engine.h startup/GameMgr.h core/NotificationCentre.h resources/ResMgr.h)
  if(NOT EXISTS ${WORK}/prefix/include/resident/${public})
    message(FATAL_ERROR "public header ${public} was not installed")
  endif()
endforeach()
foreach(internal crates/AssetStore.h downloads/ResumableFile.h host/android/SimulatedAndroid.h tools/lib/ContentPacker.h)
  if(EXISTS ${WORK}/prefix/include/resident/${internal})
    message(FATAL_ERROR "internal header ${internal} was installed")
  endif()
endforeach()
file(GLOB tools_archives ${WORK}/prefix/lib*/libresident_tools*)
if(tools_archives)
  message(FATAL_ERROR "the build tools' library was installed: ${tools_archives}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/package/consumer -B ${WORK}/build -G Ninja
                        -DCMAKE_PREFIX_PATH=${WORK}/prefix -DCMAKE_BUILD_TYPE=Release
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the consumer failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the consumer failed")
endif()
execute_process(COMMAND ${WORK}/build/consumer RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the consumer failed")
endif()
file(REMOVE_RECURSE ${WORK})
