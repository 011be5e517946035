# One reference file through the tool: dump it, compare with its JSON, write it back and
# compare the bytes. Called by CTest with TOOL, DAT, JSON, LIBRARY and WORK set.
execute_process(COMMAND ${TOOL} dump ${DAT} OUTPUT_FILE ${WORK}.json RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dump ${DAT} failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}.json ${JSON} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dump of ${DAT} differs from ${JSON}")
endif()
execute_process(COMMAND ${TOOL} write ${WORK}.json ${WORK}.dat --library ${LIBRARY}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "write ${WORK}.json failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}.dat ${DAT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${WORK}.dat differs from ${DAT}")
endif()
