# quendrel_add_sounds(<target> SOUNDS <wav>...
#                     [HEADER <path>] [TABLE <name>] [ATTRIBUTE <text>] [ALIGN <n>]
#                     [LITERAL] [WHOLE_FILE] [ALLOW_SHORT] [FAR]
#                     [RATE <hz>] [CHANNELS <1|2>] [SAMPLE <format>] [NO_DITHER]
#                     [BLOCK_ALIGN <bytes>])
#
# Generates firmware headers of the sounds at build time, with Quendrel::cli
# --firmware, into <binary dir>/quendrel/<target>, which it adds to the
# target's include path (PRIVATE). Without HEADER or TABLE each sound gets a
# header of its own, named after its file the way the CLI names arrays
# ("Low Battery-2.wav" gives low_battery_2.h); a header is regenerated only
# when its sound or the CLI changes, and the target's files that include it
# rebuild. HEADER <path> puts every sound into one header at that path
# (relative to the include folder); TABLE <name> adds the table of every
# sound (one sound makes a table of one), into HEADER or else into <name>.h.
# The other keywords are the CLI's options of the same names; RATE, CHANNELS,
# SAMPLE and NO_DITHER convert the sounds first (any format libsndfile reads:
# WAV, AIFF, FLAC, Ogg, MP3, ...), SAMPLE ima-adpcm or qoa into a codec's
# stream; BLOCK_ALIGN sets the bytes of an IMA ADPCM block.
# Nothing is ever written into the source tree.
#
# Errors in the call (a missing sound, an unknown keyword, a bad value) stop
# the configure with a message that names the argument.

function(quendrel_add_sounds target)
  set(call "quendrel_add_sounds(${target})")
  # The limits of the values, the CLI's own table (read here, at the call,
  # so that no variable of the caller's scope is needed).
  include("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/QuendrelLimits.cmake")
  cmake_parse_arguments(PARSE_ARGV 1 arg "LITERAL;WHOLE_FILE;ALLOW_SHORT;NO_DITHER;FAR"
                        "HEADER;TABLE;ATTRIBUTE;ALIGN;RATE;CHANNELS;SAMPLE;BLOCK_ALIGN" "SOUNDS")
  if(arg_UNPARSED_ARGUMENTS)
    list(GET arg_UNPARSED_ARGUMENTS 0 unknown)
    message(FATAL_ERROR "${call}: unknown argument \"${unknown}\"")
  endif()
  if(arg_KEYWORDS_MISSING_VALUES)
    list(GET arg_KEYWORDS_MISSING_VALUES 0 keyword)
    message(FATAL_ERROR "${call}: ${keyword} needs a value")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "${call}: there is no target \"${target}\"")
  endif()
  if(NOT arg_SOUNDS)
    message(FATAL_ERROR "${call}: SOUNDS names no sound")
  endif()

  set(options --firmware)
  if(DEFINED arg_ALIGN)
    set(power 1)
    while(power LESS QUENDREL_HIGHEST_ALIGN AND NOT power STREQUAL arg_ALIGN)
      math(EXPR power "${power} * 2")
    endwhile()
    if(NOT power STREQUAL arg_ALIGN)
      message(FATAL_ERROR "${call}: ALIGN \"${arg_ALIGN}\" is not a power of two from 1 to ${QUENDREL_HIGHEST_ALIGN}")
    endif()
    list(APPEND options --align ${arg_ALIGN})
  endif()
  if(DEFINED arg_ATTRIBUTE)
    list(APPEND options --attribute ${arg_ATTRIBUTE})
  endif()
  if(DEFINED arg_TABLE)
    if(NOT arg_TABLE MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      message(FATAL_ERROR "${call}: TABLE \"${arg_TABLE}\" is not a C identifier")
    endif()
    list(APPEND options --table ${arg_TABLE})
    if(NOT DEFINED arg_HEADER)
      set(arg_HEADER ${arg_TABLE}.h)
    endif()
  endif()
  # The conversion's values, checked here so that a bad one stops the configure.
  set(RATE_pattern "^[0-9]+$")
  set(RATE_problem "is not a rate from ${QUENDREL_LOWEST_RATE} to ${QUENDREL_HIGHEST_RATE} Hz")
  list(JOIN QUENDREL_CHANNEL_COUNTS "|" counts)
  set(CHANNELS_pattern "^(${counts})$")
  list(JOIN QUENDREL_CHANNEL_COUNTS " or " counts)
  set(CHANNELS_problem "is not ${counts}")
  list(JOIN QUENDREL_SAMPLE_FORMATS "|" formats)
  set(SAMPLE_pattern "^(${formats})$")
  list(JOIN QUENDREL_SAMPLE_FORMATS ", " formats)
  set(SAMPLE_problem "is not one of ${formats}")
  set(BLOCK_ALIGN_pattern "^[0-9]+$")
  set(BLOCK_ALIGN_problem
      "is not a multiple of ${QUENDREL_IMA_BLOCK_STEP} from ${QUENDREL_IMA_BLOCK_LEAST} to ${QUENDREL_IMA_BLOCK_MOST}")
  foreach(keyword RATE CHANNELS SAMPLE BLOCK_ALIGN)
    if(DEFINED arg_${keyword})
      set(value "${arg_${keyword}}")
      if(NOT value MATCHES "${${keyword}_pattern}" OR
         (keyword STREQUAL "RATE" AND (value LESS QUENDREL_LOWEST_RATE OR value GREATER QUENDREL_HIGHEST_RATE)))
        message(FATAL_ERROR "${call}: ${keyword} \"${value}\" ${${keyword}_problem}")
      endif()
      if(keyword STREQUAL "BLOCK_ALIGN")
        math(EXPR part "${value} % ${QUENDREL_IMA_BLOCK_STEP}")
        if(value LESS QUENDREL_IMA_BLOCK_LEAST OR value GREATER QUENDREL_IMA_BLOCK_MOST OR NOT part EQUAL 0)
          message(FATAL_ERROR "${call}: ${keyword} \"${value}\" ${${keyword}_problem}")
        endif()
        if(NOT "${arg_SAMPLE}" STREQUAL "ima-adpcm")
          message(FATAL_ERROR "${call}: BLOCK_ALIGN needs SAMPLE ima-adpcm")
        endif()
        if(DEFINED arg_CHANNELS)
          math(EXPR fits "${value} % (${QUENDREL_IMA_BLOCK_STEP} * ${arg_CHANNELS})")
          math(EXPR least "${QUENDREL_IMA_BLOCK_LEAST} * ${arg_CHANNELS}")
          if(NOT fits EQUAL 0 OR value LESS least)
            message(FATAL_ERROR "${call}: BLOCK_ALIGN \"${value}\" does not fit CHANNELS ${arg_CHANNELS}: "
                                "IMA ADPCM needs a multiple of ${QUENDREL_IMA_BLOCK_STEP} bytes a channel, "
                                "at least ${QUENDREL_IMA_BLOCK_LEAST} a channel")
          endif()
        endif()
      endif()
      string(TOLOWER "--${keyword}" option)
      string(REPLACE "_" "-" option "${option}")
      list(APPEND options ${option} ${value})
    endif()
  endforeach()
  foreach(flag LITERAL WHOLE_FILE ALLOW_SHORT NO_DITHER FAR)
    if(arg_${flag})
      string(TOLOWER "--${flag}" option)
      string(REPLACE "_" "-" option "${option}")
      list(APPEND options ${option})
    endif()
  endforeach()

  # The sounds, as absolute paths; each must be there now.
  set(sounds "")
  foreach(sound IN LISTS arg_SOUNDS)
    get_filename_component(path "${sound}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
      # A keyword the function does not know lands among the SOUNDS.
      if(sound MATCHES "^[A-Z][A-Z_]*$")
        message(FATAL_ERROR "${call}: unknown argument \"${sound}\"")
      endif()
      message(FATAL_ERROR "${call}: sound \"${sound}\" not found (${path})")
    endif()
    # Make and Ninja read "$(" in a command as one of their variables, and
    # CMake passes it on as such even under VERBATIM.
    if(path MATCHES [[\$\(]])
      message(FATAL_ERROR "${call}: sound \"${sound}\" has \"$(\" in its path, which the build tool "
                          "would read as a variable; rename it")
    endif()
    list(APPEND sounds "${path}")
  endforeach()

  set(folder "${CMAKE_CURRENT_BINARY_DIR}/quendrel/${target}")
  # The CLI itself, and its file, so that a new CLI regenerates every header.
  get_target_property(cli_target Quendrel::cli ALIASED_TARGET)
  if(NOT cli_target)
    set(cli_target "$<TARGET_FILE:Quendrel::cli>")
  endif()
  set(headers "")
  if(DEFINED arg_HEADER)
    if(IS_ABSOLUTE "${arg_HEADER}" OR arg_HEADER MATCHES "(^|/)\\.\\.(/|$)")
      message(FATAL_ERROR "${call}: HEADER \"${arg_HEADER}\" must be a path inside the include folder")
    endif()
    set(header "${folder}/${arg_HEADER}")
    get_filename_component(header_folder "${header}" DIRECTORY)
    add_custom_command(
      OUTPUT "${header}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${header_folder}"
      COMMAND Quendrel::cli ${options} -o "${header}" -- ${sounds}
      DEPENDS ${sounds} ${cli_target}
      COMMENT "Converting ${target}'s sounds to ${arg_HEADER}"
      VERBATIM)
    list(APPEND headers "${header}")
  else()
    set(names "")
    foreach(path IN LISTS sounds)
      # The name the CLI gives the array: the file's name without its
      # extension, lower-cased, every run of other characters one "_" (none
      # at either end), "_" before a leading digit. (A reserved name's array
      # gets "_sound" appended; its header keeps the plain name.) The stem is
      # taken as the CLI's std::filesystem takes it: ".wav" is a stem.
      # tests/names holds the cases both must agree on.
      cmake_path(GET path STEM LAST_ONLY stem)
      string(TOLOWER "${stem}" name)
      string(REGEX REPLACE "[^a-z0-9]+" "_" name "${name}")
      string(REGEX REPLACE "^_+|_+$" "" name "${name}")
      if(name STREQUAL "")
        set(name sound)
      elseif(name MATCHES "^[0-9]")
        set(name "_${name}")
      endif()
      if(name IN_LIST names)
        message(FATAL_ERROR "${call}: two SOUNDS give the header ${name}.h (one is \"${path}\"); "
                            "give them other names or one HEADER")
      endif()
      list(APPEND names ${name})
      set(header "${folder}/${name}.h")
      get_filename_component(file "${path}" NAME)
      add_custom_command(
        OUTPUT "${header}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
        COMMAND Quendrel::cli ${options} -o "${header}" -- "${path}"
        DEPENDS "${path}" ${cli_target}
        COMMENT "Converting ${file} to ${name}.h"
        VERBATIM)
      list(APPEND headers "${header}")
    endforeach()
  endif()
  # Several calls may serve one target, but no two may make one header.
  get_property(made TARGET ${target} PROPERTY QUENDREL_HEADERS)
  foreach(header IN LISTS headers)
    if(header IN_LIST made)
      get_filename_component(name "${header}" NAME)
      message(FATAL_ERROR "${call}: another call made ${name} for this target already; give HEADER another name")
    endif()
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY QUENDREL_HEADERS ${headers})
  # As sources of the target, the headers are made before anything of it compiles.
  target_sources(${target} PRIVATE ${headers})
  if(TARGET quendrel_host_cli)
    add_dependencies(${target} quendrel_host_cli)
  endif()
  target_include_directories(${target} PRIVATE "${folder}")
endfunction()
