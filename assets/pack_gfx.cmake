# Packs the painted pictures into gfx.dat, one object per dat call in the
# order of the list, so the game finds every object at its fixed index.
#   cmake -DDAT=<dat tool> -DFILLERS=<palette_fillers> -DLIST=<objects.txt> -DOUT=<gfx.dat> -P pack_gfx.cmake
file(STRINGS ${LIST} objects)
file(REMOVE ${OUT} ${OUT}.tmp)
foreach(entry IN LISTS objects)
  separate_arguments(parts UNIX_COMMAND "${entry}")
  list(GET parts 0 type)
  list(GET parts 1 file)
  # -n0 keeps the order of insertion instead of sorting by name.
  execute_process(COMMAND ${DAT} ${OUT}.tmp -n0 -bpp 8 -a ${file} -t ${type}
                  RESULT_VARIABLE failed OUTPUT_QUIET)
  if(failed)
    message(FATAL_ERROR "dat could not add ${file} as ${type}")
  endif()
endforeach()
# Strip the grabber's bookkeeping (dates, source paths), clear the palette
# bytes dat leaves to chance, then compress: the same pictures always give
# the same file.
execute_process(COMMAND ${DAT} ${OUT}.tmp -n0 -s1 -c0 RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "dat could not strip ${OUT}.tmp")
endif()
execute_process(COMMAND ${FILLERS} ${OUT}.tmp RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the palettes of ${OUT}.tmp could not be cleared")
endif()
execute_process(COMMAND ${DAT} ${OUT}.tmp -n0 -s1 -c2 RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "dat could not compress ${OUT}.tmp")
endif()
file(RENAME ${OUT}.tmp ${OUT})
