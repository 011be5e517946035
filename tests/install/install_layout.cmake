# `cmake --install` into an empty prefix holds every file a desktop and a packager expect,
# the metadata validates, and the installed game starts and finds its installed assets.
# -DBUILD=<build tree> -DWORK=<scratch folder> -DGAMES=<games dir> -DAPPSTREAMCLI=<path>
# -DSYSTEM_FONTS=<ON: the fonts are links to the font packages' files>
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

set(expected
    ${GAMES}/lumopath bin/lumopath-save bin/lumopath-levels
    share/lumopath/config/game.json share/lumopath/levels/chapter-01.json
    share/lumopath/images/coin.svg share/lumopath/sounds/letter.ogg
    share/lumopath/fonts/Quicksand-Bold.ttf share/lumopath/fonts/OpenSans-Regular.ttf
    share/lumopath/fonts/OpenSans-Bold.ttf
    share/applications/net.lumopath.LumoPath.desktop
    share/metainfo/net.lumopath.LumoPath.metainfo.xml
    share/icons/hicolor/scalable/apps/lumopath.svg
    share/man/man6/lumopath.6.gz share/man/man1/lumopath-save.1.gz
    share/man/man1/lumopath-levels.1.gz
    share/doc/lumopath/LICENSE share/doc/lumopath/copyright share/doc/lumopath/changelog.gz)
if(SYSTEM_FONTS)
  # Links to the font packages' own files, which bring their licences.
  foreach(font Quicksand-Bold.ttf OpenSans-Regular.ttf OpenSans-Bold.ttf)
    if(NOT IS_SYMLINK ${prefix}/share/lumopath/fonts/${font})
      message(FATAL_ERROR "share/lumopath/fonts/${font} is not a link to the system's font")
    endif()
  endforeach()
else()
  list(APPEND expected share/lumopath/fonts/fonts-quicksand.copyright
       share/lumopath/fonts/fonts-open-sans.copyright)
endif()
foreach(size 16 22 24 32 48 64 128 256 512)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/lumopath.png)
endforeach()
set(missing)
foreach(f IN LISTS expected)
  if(NOT EXISTS ${prefix}/${f})
    list(APPEND missing ${f})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "missing from the install: ${missing}")
endif()

# Rendered at their size, not one picture copied nine times.
file(READ ${prefix}/share/icons/hicolor/48x48/apps/lumopath.png head LIMIT 24 HEX)
string(SUBSTRING "${head}" 32 16 wh)
if(NOT wh STREQUAL "0000003000000030")
  message(FATAL_ERROR "the 48 px icon is not 48 x 48 (IHDR ${wh})")
endif()

file(READ ${prefix}/share/applications/net.lumopath.LumoPath.desktop desktop)
foreach(line "Categories=Game;LogicGame;" "Exec=lumopath" "Icon=lumopath")
  string(FIND "${desktop}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the .desktop file lacks ${line}")
  endif()
endforeach()

if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --no-color
                          ${prefix}/share/metainfo/net.lumopath.LumoPath.metainfo.xml
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate: ${out}")
  endif()
endif()

foreach(program ${GAMES}/lumopath bin/lumopath-save bin/lumopath-levels)
  execute_process(COMMAND ${prefix}/${program} --version RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out MATCHES "^lumopath[a-z-]* [0-9]+\\.[0-9]+")
    message(FATAL_ERROR "${program} --version: ${status} '${out}' ${err}")
  endif()
endforeach()

# With no --assets, the installed game loads the installed assets (a level screen shows).
execute_process(COMMAND ${CMAKE_COMMAND} -E env ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
                        ${prefix}/${GAMES}/lumopath --data-dir ${WORK}/data --level 1-1 --at 0.5
                        --dump-tree ${WORK}/tree.json
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/tree.json)
  message(FATAL_ERROR "the installed game did not start: ${err}")
endif()
file(REMOVE_RECURSE ${WORK})
