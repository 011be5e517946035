# The Debian package: built with CPack, installed with dpkg into an empty root, and the
# game in it runs. -DBUILD=<build tree> -DWORK=<scratch folder> [-DLINTIAN=<path>]
# -DSYSTEM_FONTS=<ON: the package links to the font packages' files and depends on them>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/out)
execute_process(COMMAND cpack -G DEB -B ${WORK}/out --config ${BUILD}/CPackConfig.cmake
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs ${WORK}/out/lumopath_*.deb)
if(NOT status EQUAL 0 OR NOT debs)
  message(FATAL_ERROR "cpack failed: ${out} ${err}")
endif()
list(GET debs 0 deb)

# Debian's own checks find no errors (warnings are listed, not fatal).
if(LINTIAN)
  execute_process(COMMAND ${LINTIAN} --no-tag-display-limit ${deb} OUTPUT_VARIABLE report
                  ERROR_QUIET)
  if(report MATCHES "(^|\n)E: ")
    message(FATAL_ERROR "lintian reports errors:\n${report}")
  endif()
  if(report)
    message(STATUS "lintian:\n${report}")
  endif()
endif()

# What it needs from the system, found from the binaries.
execute_process(COMMAND dpkg-deb -f ${deb} Depends Section OUTPUT_VARIABLE fields)
set(wanted libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libopenal1)
if(SYSTEM_FONTS)
  list(APPEND wanted fonts-quicksand fonts-open-sans)
endif()
foreach(dep IN LISTS wanted)
  string(FIND "${fields}" "${dep}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the package does not depend on ${dep}: ${fields}")
  endif()
endforeach()

# An empty dpkg database is a root of its own; the host provides the libraries.
set(root ${WORK}/root)
file(MAKE_DIRECTORY ${root}/var/lib/dpkg/info ${root}/var/lib/dpkg/updates)
file(TOUCH ${root}/var/lib/dpkg/status ${root}/var/lib/dpkg/available)
execute_process(COMMAND dpkg --root=${root} --log=/dev/null --force-not-root --force-depends
                        --force-script-chrootless --no-triggers -i ${deb}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg -i failed: ${out} ${err}")
endif()
execute_process(COMMAND ${root}/usr/games/lumopath --version RESULT_VARIABLE status
                OUTPUT_VARIABLE version ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT version MATCHES "^lumopath [0-9]")
  message(FATAL_ERROR "the installed game does not run: ${status} ${version} ${err}")
endif()
foreach(f usr/share/lumopath/levels/chapter-01.json usr/share/doc/lumopath/copyright
          usr/share/applications/net.lumopath.LumoPath.desktop)
  if(NOT EXISTS ${root}/${f})
    message(FATAL_ERROR "the package lacks /${f}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
