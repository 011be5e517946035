# Builds the daily pool and the meanings file twice from the shipped chapters and fails unless
# both runs match each other and the shipped files byte for byte.
file(REMOVE_RECURSE ${WORK})
foreach(run a b)
  execute_process(COMMAND ${TOOL} daily --levels ${LEVELS} --blocklist ${BLOCKLIST}
                          --out ${WORK}/${run}/levels/daily.json
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "daily run ${run} failed (${rc})")
  endif()
  # The meanings of the shipped chapters with this run's pool beside them.
  file(GLOB chapters ${LEVELS}/chapter-*.json)
  file(COPY ${chapters} ${LEVELS}/index.json DESTINATION ${WORK}/${run}/levels)
  execute_process(COMMAND ${TOOL} meanings --levels ${WORK}/${run}/levels
                          --out ${WORK}/${run}/meanings.tsv
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "meanings run ${run} failed (${rc})")
  endif()
endforeach()
foreach(pair "levels/daily.json;${LEVELS}/daily.json" "meanings.tsv;${MEANINGS}")
  list(GET pair 0 made)
  list(GET pair 1 shipped)
  foreach(other ${WORK}/b/${made} ${shipped})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/a/${made} ${other}
                    RESULT_VARIABLE diff)
    if(NOT diff EQUAL 0)
      message(FATAL_ERROR "${made} differs from ${other}: rebuild with lumopath-levels daily "
                          "and lumopath-levels meanings")
    endif()
  endforeach()
endforeach()
