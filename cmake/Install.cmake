# The installed layout and the Debian package built from it with `cpack -G DEB`.
#   games/lumopath (bin/ with LP_INSTALL_GAMES=OFF), bin/lumopath-save, bin/lumopath-levels
#   share/lumopath/            the assets, fonts and their licences included
#   share/applications/, share/icons/hicolor/, share/metainfo/, share/man/, share/doc/lumopath/

# ---- generated files: icons, man pages, metainfo, Debian's doc files
set(dist ${CMAKE_SOURCE_DIR}/dist)
set(gen ${CMAKE_BINARY_DIR}/dist)
set(LP_APP_ID net.lumopath.LumoPath)
file(MAKE_DIRECTORY ${gen})
find_program(GZIP gzip REQUIRED)

configure_file(${dist}/${LP_APP_ID}.metainfo.xml ${gen}/${LP_APP_ID}.metainfo.xml @ONLY)
set(compressed)
foreach(page lumopath.6 lumopath-save.1 lumopath-levels.1)
  configure_file(${dist}/${page} ${gen}/${page} @ONLY)
  # -n: no name or time stamp inside, so the package is reproducible.
  add_custom_command(OUTPUT ${gen}/${page}.gz
                     COMMAND ${GZIP} -9nfk ${gen}/${page}
                     DEPENDS ${dist}/${page} VERBATIM)
  list(APPEND compressed ${gen}/${page}.gz)
endforeach()
add_custom_command(OUTPUT ${gen}/changelog.gz
                   COMMAND ${GZIP} -9nc ${dist}/changelog > ${gen}/changelog.gz
                   DEPENDS ${dist}/changelog)
list(APPEND compressed ${gen}/changelog.gz)

# Every icon size a desktop asks for, rendered from the game's own SVG.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_svg ${CMAKE_SOURCE_DIR}/assets/images/icon.svg)
set(LP_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(icons)
foreach(size IN LISTS LP_ICON_SIZES)
  set(png ${gen}/icons/${size}/lumopath.png)
  add_custom_command(OUTPUT ${png}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}/icons/${size}
                     COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg}
                     DEPENDS ${icon_svg} VERBATIM)
  list(APPEND icons ${png})
endforeach()
add_custom_target(lp_dist ALL DEPENDS ${compressed} ${icons})

# ---- install rules
if(TARGET lumopath)
  install(TARGETS lumopath RUNTIME DESTINATION ${LP_GAME_BINDIR})
endif()
foreach(tool lumopath-save lumopath-levels)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${LP_DATA_SUBDIR})
option(LP_SYSTEM_FONTS
       "Install links to the Debian font packages' files (and depend on them) instead of copies"
       ON)
if(LP_SYSTEM_FONTS)
  # Debian wants one copy of a font on the system; the font packages bring their licences.
  foreach(font IN LISTS LP_FONT_FILES)
    get_filename_component(name ${font} NAME)
    # Relative, as Debian asks of links inside /usr.
    install(CODE "
      set(final \"\${CMAKE_INSTALL_PREFIX}/${LP_DATA_SUBDIR}/fonts\")
      file(RELATIVE_PATH target \"\${final}\" \"${font}\")
      set(dir \"\$ENV{DESTDIR}\${final}\")
      file(MAKE_DIRECTORY \"\${dir}\")
      message(STATUS \"Installing: \${dir}/${name} -> \${target}\")
      file(CREATE_LINK \"\${target}\" \"\${dir}/${name}\" SYMBOLIC)")
  endforeach()
  string(REPLACE ";" ", " font_depends "${LP_FONT_PACKAGES}")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${font_depends}")
else()
  install(FILES ${LP_FONT_FILES} DESTINATION ${LP_DATA_SUBDIR}/fonts)
  foreach(package IN LISTS LP_FONT_PACKAGES)
    install(FILES /usr/share/doc/${package}/copyright DESTINATION ${LP_DATA_SUBDIR}/fonts
            RENAME ${package}.copyright)
  endforeach()
endif()

install(FILES ${dist}/${LP_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${gen}/${LP_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS LP_ICON_SIZES)
  install(FILES ${gen}/icons/${size}/lumopath.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME lumopath.svg)
install(FILES ${gen}/lumopath.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${gen}/lumopath-save.1.gz ${gen}/lumopath-levels.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The game's licence, and Debian's summary of every licence in the package.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${dist}/copyright ${gen}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumopath)

# ---- the Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumopath)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Lumo Path developers")
set(CPACK_PACKAGE_CONTACT "Lumo Path developers <developers@lumopath.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "word puzzle of a hidden crossword and a letter wheel")
# The long description; CPack indents it under the summary line.
set(CPACK_PACKAGE_DESCRIPTION
    "A small crossword hides its letters; a wheel below it holds every letter
its words need. Swipe across the wheel, or type, to spell the words and
open the tiles. Forty chapters of levels, hints and a shuffle; playable
with the mouse, a touch screen or the keyboard alone.

The package also holds lumopath-save, which turns save files into JSON
and back, and lumopath-levels, which checks level files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime libraries come from the binaries' own needs (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # joined with the font packages above
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)

# ---- tests of the programs' conventions, the install and the package
if(BUILD_TESTING)
  set(programs)
  foreach(p lumopath lumopath-save lumopath-levels lumopath-sfx)
    if(TARGET ${p})
      list(APPEND programs $<TARGET_FILE:${p}>)
    endif()
  endforeach()
  add_test(NAME cli_conventions
           COMMAND ${CMAKE_COMMAND} "-DPROGRAMS=${programs}" -DVERSION=${PROJECT_VERSION}
                   -P ${CMAKE_SOURCE_DIR}/tests/install/cli_conventions.cmake)
endif()
if(BUILD_TESTING AND TARGET lumopath)
  find_program(APPSTREAMCLI appstreamcli)
  add_test(NAME install_layout
           COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_BINARY_DIR}/install-test
                   -DGAMES=${LP_GAME_BINDIR} -DAPPSTREAMCLI=${APPSTREAMCLI}
                   -DSYSTEM_FONTS=${LP_SYSTEM_FONTS}
                   -P ${CMAKE_SOURCE_DIR}/tests/install/install_layout.cmake)
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(LINTIAN lintian)
  if(DPKG_SHLIBDEPS)
    add_test(NAME debian_package
             COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
                     -DWORK=${CMAKE_BINARY_DIR}/package-test -DLINTIAN=${LINTIAN}
                     -DSYSTEM_FONTS=${LP_SYSTEM_FONTS}
                     -P ${CMAKE_SOURCE_DIR}/tests/install/debian_package.cmake)
    # Both install the same build tree; one at a time keeps their copies apart.
    set_tests_properties(install_layout debian_package PROPERTIES RESOURCE_LOCK build_install)
  endif()
endif()
