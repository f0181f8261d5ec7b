# n64cart_add_image(NAME SOURCES src... [RUNTIME] [MAP] [LISTING] [ELF])
#
# Compiles each .c source with karvel and assembles each .asm source with
# mixor (either case of extension) into an object under
# ${CMAKE_CURRENT_BINARY_DIR}/NAME_objects/, links them with vantor, writes
# the boot checksums with sumtik and leaves the image at
# ${CMAKE_CURRENT_BINARY_DIR}/NAME.V64, built by the target NAME as part of
# `all`. RUNTIME also links every object of the runtime library, behind the
# image's own. MAP writes vantor's symbol map NAME.map beside the image,
# ELF the ELF file NAME.elf (with each object's line table, FILE.obj.lines,
# from -g), LISTING a listing beside each object (FILE.lst beside FILE.obj).
# The target's properties N64CART_IMAGE, N64CART_MAP and N64CART_ELF hold
# the paths of what it writes.
#
# It expects the programs as the targets N64Cart::mixor, N64Cart::karvel,
# N64Cart::vantor and N64Cart::sumtik, N64CART_IMAGE_DEPENDS (what every
# image is rebuilt for besides its objects: the boot image),
# N64CART_RUNTIME_OBJECTS (the runtime library's objects, in link order)
# and N64CART_HAS_ELF (whether vantor writes ELF files). The package's
# N64CartConfig.cmake sets them; the toolchain's own build sets them for its
# examples.
if(CMAKE_VERSION VERSION_LESS 3.20)
  message(FATAL_ERROR "n64cart_add_image needs CMake 3.20 or later (dependency files of custom commands)")
endif()
# The assembler's dependency files are read as they are written: Ninja
# finds the object under the name it gives it itself (mixor --deps-target),
# with absolute inputs, so no step rewrites them; the Makefile generators
# take their paths relative to the current binary folder.
if(CMAKE_GENERATOR MATCHES "Ninja")
  cmake_policy(SET CMP0116 OLD)
else()
  cmake_policy(SET CMP0116 NEW)
endif()

function(n64cart_add_image name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "RUNTIME;MAP;LISTING;ELF" "" "SOURCES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "n64cart_add_image(${name}): unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "n64cart_add_image(${name}): no SOURCES given")
  endif()

  if(arg_ELF AND NOT N64CART_HAS_ELF)
    message(FATAL_ERROR "n64cart_add_image(${name}): ELF, but this toolchain's vantor was built without libelf")
  endif()

  set(obj_dir "${CMAKE_CURRENT_BINARY_DIR}/${name}_objects")
  set(image "${CMAKE_CURRENT_BINARY_DIR}/${name}.V64")
  set(map "${CMAKE_CURRENT_BINARY_DIR}/${name}.map")
  set(elf "${CMAKE_CURRENT_BINARY_DIR}/${name}.elf")
  file(MAKE_DIRECTORY "${obj_dir}")
  set(objects "")
  set(index 0)
  foreach(src IN LISTS arg_SOURCES)
    math(EXPR index "${index} + 1")
    get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(file "${path}" NAME)
    get_filename_component(dir "${path}" DIRECTORY)
    get_filename_component(ext "${path}" LAST_EXT)
    string(TOLOWER "${ext}" ext)
    # One object per source file name; a second source of the same name
    # (from another folder) is told apart by its place in the list.
    set(obj "${obj_dir}/${file}.obj")
    if(obj IN_LIST objects)
      set(obj "${obj_dir}/${index}_${file}.obj")
    endif()
    file(RELATIVE_PATH shown "${CMAKE_BINARY_DIR}" "${obj}")
    # Each tool runs in its source's folder, so .FILE names resolve as they
    # do when the assembler is run there by hand.
    set(side_files "")
    set(side_options "")
    if(arg_LISTING)
      string(REGEX REPLACE "[.]obj$" ".lst" listing "${obj}")
      set(side_files "${listing}")
      set(side_options --listing "${listing}")
    endif()
    # The ELF file is for gdb, which wants source lines: each object's line
    # table beside it (the object is the same with or without it).
    if(arg_ELF)
      list(APPEND side_files "${obj}.lines")
      list(APPEND side_options -g)
    endif()
    if(ext STREQUAL ".c")
      add_custom_command(OUTPUT "${obj}" ${side_files}
        COMMAND N64Cart::karvel ${side_options} "${path}" "${obj}"
        WORKING_DIRECTORY "${dir}"
        DEPENDS "${path}" N64Cart::karvel
        COMMENT "Compiling ${shown}"
        VERBATIM)
    elseif(ext STREQUAL ".asm")
      set(deps_target "")
      if(CMAKE_GENERATOR MATCHES "Ninja")
        set(deps_target --deps-target "${shown}")
      endif()
      add_custom_command(OUTPUT "${obj}" ${side_files}
        COMMAND N64Cart::mixor ${side_options} --deps "${obj}.d" ${deps_target} "${path}" "${obj}"
        WORKING_DIRECTORY "${dir}"
        DEPENDS "${path}" N64Cart::mixor
        DEPFILE "${obj}.d"
        COMMENT "Assembling ${shown}"
        VERBATIM)
    else()
      message(FATAL_ERROR "n64cart_add_image(${name}): ${src} is neither a .c nor an .asm source")
    endif()
    list(APPEND objects "${obj}")
  endforeach()

  set(runtime "")
  set(runtime_order "")
  if(arg_RUNTIME)
    if(NOT N64CART_RUNTIME_OBJECTS)
      message(FATAL_ERROR "n64cart_add_image(${name}): RUNTIME, but this toolchain has no runtime library")
    endif()
    set(runtime ${N64CART_RUNTIME_OBJECTS})
    set(runtime_order ${N64CART_RUNTIME_OBJECTS})
    # The toolchain's own build makes them first.
    if(TARGET runtime_objects)
      list(APPEND runtime runtime_objects)
    endif()
  endif()

  # The side files vantor writes in the same link, named for the image.
  set(outputs "${image}")
  set(side "")
  if(arg_MAP)
    list(APPEND outputs "${map}")
    list(APPEND side "-DMAP=${map}")
  endif()
  if(arg_ELF)
    list(APPEND outputs "${elf}")
    list(APPEND side "-DELF=${elf}")
  endif()

  file(RELATIVE_PATH shown "${CMAKE_BINARY_DIR}" "${image}")
  add_custom_command(OUTPUT ${outputs}
    COMMAND "${CMAKE_COMMAND}" "-DVANTOR=$<TARGET_FILE:N64Cart::vantor>" "-DSUMTIK=$<TARGET_FILE:N64Cart::sumtik>"
            "-DWORK_DIR=${obj_dir}" "-DIMAGE=${image}" ${side}
            -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/n64cart_link.cmake" -- ${objects} ${runtime_order}
    DEPENDS ${objects} N64Cart::vantor N64Cart::sumtik ${N64CART_IMAGE_DEPENDS} ${runtime}
            "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/n64cart_link.cmake"
    COMMENT "Linking the cartridge image ${shown}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${outputs})
  # The Makefile generators print a rule's message through a process of
  # its own, one more for every object: unless the project asks for them
  # with CMAKE_RULE_MESSAGES, the build's rule messages are off (the tools
  # say what they do).
  if(CMAKE_GENERATOR MATCHES "Makefiles" AND NOT DEFINED CMAKE_RULE_MESSAGES)
    set_property(GLOBAL PROPERTY RULE_MESSAGES OFF)
  endif()
  set_target_properties(${name} PROPERTIES N64CART_IMAGE "${image}")
  if(arg_MAP)
    set_target_properties(${name} PROPERTIES N64CART_MAP "${map}")
  endif()
  if(arg_ELF)
    set_target_properties(${name} PROPERTIES N64CART_ELF "${elf}")
  endif()
endfunction()
