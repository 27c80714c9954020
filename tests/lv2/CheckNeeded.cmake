# Fails when a bundle binary needs a library of ours (everything of ours is linked in; with
# -DALLOW_OURS=ON, as the Audio Unit's runtime library is, it may) or, with -DFORBIDDEN=regex, a
# library matching it. Run as: cmake -DREADELF=... -DBINARY=... -P
execute_process(COMMAND "${READELF}" -d "${BINARY}" OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${BINARY}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${listing}")
if(needed STREQUAL "")
  message(FATAL_ERROR "no libraries listed for ${BINARY}: is it dynamic?")
endif()
foreach(entry IN LISTS needed)
  if((entry MATCHES "Quavelle" AND NOT ALLOW_OURS) OR
     (DEFINED FORBIDDEN AND entry MATCHES "${FORBIDDEN}"))
    message(FATAL_ERROR "${BINARY} needs ${entry}")
  endif()
endforeach()
message(STATUS "${BINARY}: ${needed}")
