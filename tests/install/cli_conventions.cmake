# Every program follows the same command-line conventions: --version prints its short name
# and the project's version, a wrong command line exits 2 with its message on stderr
# and --help goes to stdout with status 0, its usage line naming the short name.
# -DPROGRAMS=<path;path...> -DVERSION=<project version>
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${program} --version RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "${name} ${VERSION}\n")
    message(FATAL_ERROR "${name} --version: status ${status}, '${out}' '${err}'")
  endif()
  execute_process(COMMAND ${program} --no-such-option RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR err STREQUAL "")
    message(FATAL_ERROR "${name} with a wrong option: status ${status}, out '${out}', err '${err}'")
  endif()
  execute_process(COMMAND ${program} --help RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out MATCHES "Usage: ${name} \\[")
    message(FATAL_ERROR "${name} --help: status ${status}, '${out}'")
  endif()
endforeach()
