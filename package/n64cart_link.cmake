# The link step of n64cart_add_image, run at build time with cmake -P:
#   cmake -DVANTOR=... -DSUMTIK=... -DWORK_DIR=... -DIMAGE=... [-DMAP=FILE] [-DELF=FILE]
#         -P n64cart_link.cmake -- OBJECT...
# vantor names the image after whichever object is MAIN and puts it beside
# that object; the one image it leaves in WORK_DIR gets its checksums and is
# moved to IMAGE. vantor writes MAP and ELF (the symbol map and the ELF file)
# straight to their places.
set(objects "")
set(take OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(take)
    list(APPEND objects "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(take ON)
  endif()
endforeach()

set(side "")
set(side_files "")
if(MAP)
  list(APPEND side --map "${MAP}")
  list(APPEND side_files "${MAP}")
endif()
if(ELF)
  list(APPEND side --elf "${ELF}")
  list(APPEND side_files "${ELF}")
endif()

# A failed link leaves no image behind, not even an old one, and no map or
# ELF file of an older link that would name other addresses.
file(REMOVE "${IMAGE}" ${side_files})
file(GLOB stale "${WORK_DIR}/*.V64")
if(stale)
  file(REMOVE ${stale})
endif()

execute_process(COMMAND "${VANTOR}" ${side} ${objects} WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE status)
file(GLOB made "${WORK_DIR}/*.V64")
list(LENGTH made count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  if(made)
    file(REMOVE ${made})
  endif()
  if(side_files)
    file(REMOVE ${side_files})
  endif()
  message(FATAL_ERROR "vantor made no image for ${IMAGE}")
endif()
execute_process(COMMAND "${SUMTIK}" "${made}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${made}" ${side_files})
  message(FATAL_ERROR "sumtik could not write the checksums of ${IMAGE}")
endif()
file(RENAME "${made}" "${IMAGE}")
