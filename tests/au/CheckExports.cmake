# Fails unless the bundle's executable exports exactly the factory (or -DEXPECTED=name), so that
# nothing of ours can clash with a host's or another plug-in's symbols.
# Run as: cmake -DNM=... -DBINARY=... [-DEXPECTED=...]
execute_process(COMMAND "${NM}" -D --defined-only "${BINARY}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${BINARY}")
endif()
if(NOT DEFINED EXPECTED)
  set(EXPECTED QuavelleAUv2Factory)
endif()
string(REGEX MATCHALL "[^ \n]+\n" names "${listing}")
string(REPLACE "\n" "" names "${names}")
if(NOT names STREQUAL EXPECTED)
  message(FATAL_ERROR "exported: ${names}; expected only ${EXPECTED}")
endif()
