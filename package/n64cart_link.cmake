# The link step of n64cart_add_image, run at build time with cmake -P:
#   cmake -DVANTOR=... -DSUMTIK=... -DWORK_DIR=... -DIMAGE=...
#         -P n64cart_link.cmake -- OBJECT...
# vantor names the image after whichever object is MAIN and puts it beside
# that object; the one image it leaves in WORK_DIR gets its checksums and is
# moved to IMAGE.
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

# A failed link leaves no image behind, not even an old one.
file(REMOVE "${IMAGE}")
file(GLOB stale "${WORK_DIR}/*.V64")
if(stale)
  file(REMOVE ${stale})
endif()

execute_process(COMMAND "${VANTOR}" ${objects} WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE status)
file(GLOB made "${WORK_DIR}/*.V64")
list(LENGTH made count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  if(made)
    file(REMOVE ${made})
  endif()
  message(FATAL_ERROR "vantor made no image for ${IMAGE}")
endif()
execute_process(COMMAND "${SUMTIK}" "${made}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${made}")
  message(FATAL_ERROR "sumtik could not write the checksums of ${IMAGE}")
endif()
file(RENAME "${made}" "${IMAGE}")
