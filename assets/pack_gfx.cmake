# Packs the painted pictures into gfx.dat, one object per dat call in the
# order of the list, so the game finds every object at its fixed index.
#   cmake -DDAT=<dat tool> -DLIST=<objects.txt> -DOUT=<gfx.dat> -P pack_gfx.cmake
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
# Strip the grabber's bookkeeping (dates, source paths) and compress.
execute_process(COMMAND ${DAT} ${OUT}.tmp -n0 -s1 -c2 RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "dat could not strip ${OUT}.tmp")
endif()
file(RENAME ${OUT}.tmp ${OUT})
