# n64cart_add_test(NAME IMAGE <image target or file> [FRAMES n] [UNTIL ADDR=VALUE]
#                  [PRESS BUTTONS@FRAME...] [EXPECT ADDR=VALUE...]
#                  [SCREEN ref.png[@FRAME]... [TOLERANCE n]] [ARGS arg...])
#
# Adds the CTest test NAME, labelled n64cart and with the image's name,
# that runs the image in N64Cart::n64run and passes when n64run exits 0.
# Without FRAMES or UNTIL the program must end the run with test_exit
# (--require-exit). IMAGE is a target of n64cart_add_image, whose image and
# map it takes (names in UNTIL and EXPECT need the image added with MAP),
# or an image file (relative to the current source folder), whose map
# n64run looks for beside it. SCREEN references are taken from the current
# source folder too; ARGS go to n64run as they are, before the image.

function(n64cart_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "IMAGE;FRAMES;UNTIL;TOLERANCE" "PRESS;EXPECT;SCREEN;ARGS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "n64cart_add_test(${name}): unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_IMAGE)
    message(FATAL_ERROR "n64cart_add_test(${name}): no IMAGE given")
  endif()
  if(NOT TARGET N64Cart::n64run)
    message(FATAL_ERROR "n64cart_add_test(${name}): this toolchain has no n64run")
  endif()
  if(DEFINED arg_TOLERANCE AND NOT arg_SCREEN)
    message(FATAL_ERROR "n64cart_add_test(${name}): TOLERANCE is for SCREEN, which is not given")
  endif()

  set(map "")
  if(TARGET ${arg_IMAGE})
    get_target_property(image ${arg_IMAGE} N64CART_IMAGE)
    if(NOT image)
      message(FATAL_ERROR "n64cart_add_test(${name}): the target ${arg_IMAGE} was not made by n64cart_add_image")
    endif()
    get_target_property(map ${arg_IMAGE} N64CART_MAP)
    if(NOT map)
      set(map "")
    endif()
    get_filename_component(label "${image}" NAME_WE)
    # A name, not a number, in front of = needs the image's own map.
    foreach(check IN LISTS arg_UNTIL arg_EXPECT)
      if(NOT map AND check MATCHES "^[^0-9+ -]")
        message(FATAL_ERROR "n64cart_add_test(${name}): '${check}' names a symbol, but the image "
                            "${arg_IMAGE} was added without MAP; add MAP to its n64cart_add_image")
      endif()
    endforeach()
  else()
    get_filename_component(image "${arg_IMAGE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(label "${image}" NAME_WE)
  endif()

  set(args "")
  if(NOT DEFINED arg_FRAMES AND NOT DEFINED arg_UNTIL)
    list(APPEND args --require-exit)
  endif()
  if(map)
    list(APPEND args --symbols "${map}")
  endif()
  if(DEFINED arg_FRAMES)
    list(APPEND args --frames "${arg_FRAMES}")
  endif()
  if(DEFINED arg_UNTIL)
    list(APPEND args --until "${arg_UNTIL}")
  endif()
  foreach(press IN LISTS arg_PRESS)
    list(APPEND args --press "${press}")
  endforeach()
  foreach(expect IN LISTS arg_EXPECT)
    list(APPEND args --expect "${expect}")
  endforeach()
  foreach(screen IN LISTS arg_SCREEN)
    # ref.png@90: the frame stays as it is, the file is found from here.
    set(frame "")
    if(screen MATCHES "^(.+)(@[0-9]+)$")
      set(screen "${CMAKE_MATCH_1}")
      set(frame "${CMAKE_MATCH_2}")
    endif()
    get_filename_component(screen "${screen}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND args --compare-screen "${screen}${frame}")
  endforeach()
  if(DEFINED arg_TOLERANCE)
    list(APPEND args --tolerance "${arg_TOLERANCE}")
  endif()
  list(APPEND args ${arg_ARGS})

  add_test(NAME ${name} COMMAND N64Cart::n64run ${args} "${image}")
  set_tests_properties(${name} PROPERTIES LABELS "n64cart;${label}")
endfunction()
