# Builds a content source tree for resident-pack from the demo's own tree, the
# glyph atlases resident-atlas made, and (for a later version) an overlay of
# the files that version changes:
#   cmake -DCONTENT=... -DFONTS=... [-DOVERLAY=...] -DOUT=... -P StageContent.cmake
file(REMOVE_RECURSE ${OUT})
file(COPY ${CONTENT}/ DESTINATION ${OUT})
set(fonts ${OUT}/Assets/zPak/Fonts)
file(MAKE_DIRECTORY ${fonts})
# The game asks for the atlas by its short name, one per language it has texts for.
foreach(pair "zh;zh-CN" "en;en-US")
  list(GET pair 0 code)
  list(GET pair 1 language)
  file(COPY_FILE ${FONTS}/${language}.glyphatlas ${fonts}/DamageFont_${code}.glyphatlas)
  file(COPY ${FONTS}/${language}_shared.png ${FONTS}/${language}_language.png DESTINATION ${fonts})
endforeach()
# File by file: file(COPY) would skip a file whose time matches the one it
# replaces to the second, and a version's change is often just that.
if(OVERLAY)
  file(GLOB_RECURSE changed RELATIVE ${OVERLAY} ${OVERLAY}/*)
  foreach(file IN LISTS changed)
    get_filename_component(dir ${OUT}/${file} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${OVERLAY}/${file} ${OUT}/${file})
  endforeach()
endif()
