# Installs the built tree into a scratch prefix, moves the prefix elsewhere
# (an installed program finds its library and the application folder relative
# to itself), then runs each installed program with an empty environment:
# its --help, and one real run. The runs chain as a content author uses them:
# the atlas tool's output is a content tree the packer packs, and the player
# boots from the installed application folder.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/staged
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed")
endif()
file(RENAME ${WORK}/staged ${WORK}/prefix)
set(bin ${WORK}/prefix/bin)
if(NOT IS_DIRECTORY ${WORK}/prefix/share/resident/app/Scenes)
  message(FATAL_ERROR "the application folder was not installed to share/resident/app")
endif()

# Runs `env -i <program> <args>`; fails unless it exits 0 and its output holds `expected`.
function(run_installed expected program)
  execute_process(COMMAND env -i ${bin}/${program} ${ARGN}
                  INPUT_FILE /dev/null OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${program} ${ARGN}: exit ${rc}\n${out}${err}")
  endif()
  string(FIND "${out}${err}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${program} ${ARGN}: no \"${expected}\" in its output:\n${out}${err}")
  endif()
endfunction()

foreach(program resident-pack resident-atlas resident-player)
  run_installed("usage: ${program}" ${program} --help)
endforeach()

set(fonts ${WORK}/source/Assets/zPak/Fonts)
run_installed("" resident-atlas --language English --font ${FONT} --out ${fonts} --size 24)
if(NOT EXISTS ${fonts}/English.glyphatlas)
  message(FATAL_ERROR "resident-atlas wrote no English.glyphatlas")
endif()
run_installed("" resident-pack --source ${WORK}/source --cdn ${WORK}/cdn --app ${WORK}/app)
file(GLOB bundles ${WORK}/cdn/*.bundle)
if(NOT bundles OR NOT EXISTS ${WORK}/cdn/versions.json)
  message(FATAL_ERROR "resident-pack wrote no bundles and version file into ${WORK}/cdn")
endif()
# The consent screen comes from the installed application folder; no input, so its question stays open.
run_installed("用户协议与隐私政策" resident-player --headless --uncapped --frames 30 --data-dir ${WORK}/data
              --cdn-dir ${WORK}/cdn)
run_installed("stopped after 30 frames" resident-player --headless --uncapped --frames 30 --data-dir ${WORK}/data
              --cdn-dir ${WORK}/cdn)
file(REMOVE_RECURSE ${WORK})
