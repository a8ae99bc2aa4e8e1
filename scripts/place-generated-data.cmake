# Copies the freshly made default pictures and sounds from FROM into the game's data folder TO,
# never replacing a file the build did not make there (a player's own puzzle, say).
#
#   cmake -DFROM=made -DTO=data -DRECORD=data.made -P place-generated-data.cmake
#
# RECORD lists, one "NAME SHA256" a line, what the build last made. A file in TO is the build's
# when it is absent, already equal to the new one, or equal to what RECORD says the build made
# before; any other file is kept as it is, with a note saying how to get the default back.
foreach(var FROM TO RECORD)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "place-generated-data: ${var} is not set")
  endif()
endforeach()

set(made_before "")
if(EXISTS "${RECORD}")
  file(STRINGS "${RECORD}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ([0-9a-f]+)$")
      set(before_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endif()

file(MAKE_DIRECTORY "${TO}")
file(GLOB made LIST_DIRECTORIES false RELATIVE "${FROM}" "${FROM}/*")
list(SORT made)
set(record "")
foreach(name IN LISTS made)
  file(SHA256 "${FROM}/${name}" new_hash)
  string(APPEND record "${name} ${new_hash}\n")
  set(target "${TO}/${name}")
  if(EXISTS "${target}")
    file(SHA256 "${target}" old_hash)
    if(old_hash STREQUAL new_hash)
      continue()
    endif()
    if(NOT old_hash STREQUAL "${before_${name}}")
      message(STATUS "Keeping ${target}: the build did not make it (delete it to get the default back)")
      continue()
    endif()
  endif()
  # Through a temporary name and a rename, so the game never opens a half-copied file.
  file(COPY_FILE "${FROM}/${name}" "${target}.new")
  file(RENAME "${target}.new" "${target}")
endforeach()
file(WRITE "${RECORD}.new" "${record}")
file(RENAME "${RECORD}.new" "${RECORD}")
