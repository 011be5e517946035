cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)
# Puts the site together in SITE from the built program in PROGRAM and the page in WEB. Every
# file but the page and the service worker carries a hash of its content in its name, so a
# browser keeps it for good and an update fetches only what changed; each compressible file
# gets .br and .gz copies beside it for the server to send as they are.

file(MAKE_DIRECTORY ${SITE}/icons)
find_program(RSVG rsvg-convert REQUIRED)
find_program(BROTLI brotli REQUIRED)
find_program(GZIP gzip REQUIRED)

set(stage ${SITE}/../site-stage)
file(MAKE_DIRECTORY ${stage}/icons)
configure_file(${ICON} ${stage}/icons/icon.svg COPYONLY)
foreach(size 192 512)
  if(NOT EXISTS ${stage}/icons/icon-${size}.png OR ${ICON} IS_NEWER_THAN ${stage}/icons/icon-${size}.png)
    execute_process(COMMAND ${RSVG} -w ${size} -h ${size} -o ${stage}/icons/icon-${size}.png ${ICON}
                    RESULT_VARIABLE rc)
    if(rc)
      message(FATAL_ERROR "cannot render the icon at ${size} px")
    endif()
  endif()
endforeach()
# The maskable icon: the same picture inside the safe circle, on the page's colour, so a
# launcher may cut any shape out of it.
set(maskable_svg ${stage}/icons/icon-maskable.svg)
file(READ ${ICON} icon_svg)
string(REGEX REPLACE "<\\?xml[^>]*>" "" icon_svg "${icon_svg}")
file(WRITE ${maskable_svg}.new
  "<svg xmlns='http://www.w3.org/2000/svg' width='512' height='512' viewBox='0 0 512 512'>"
  "<rect width='512' height='512' fill='#2E2466'/>"
  "<svg x='76.8' y='76.8' width='358.4' height='358.4'>${icon_svg}</svg></svg>\n")
file(COPY_FILE ${maskable_svg}.new ${maskable_svg} ONLY_IF_DIFFERENT)
file(REMOVE ${maskable_svg}.new)
if(NOT EXISTS ${stage}/icons/icon-maskable-512.png OR ${maskable_svg} IS_NEWER_THAN ${stage}/icons/icon-maskable-512.png)
  execute_process(COMMAND ${RSVG} -w 512 -h 512 -o ${stage}/icons/icon-maskable-512.png ${maskable_svg}
                  RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "cannot render the maskable icon")
  endif()
endif()

# Copies SRC into the site as NAME with its hash before the extension; sets OUT to the name.
function(lp_hashed src name out)
  file(SHA256 ${src} h)
  string(SUBSTRING ${h} 0 12 h)
  string(REGEX MATCH "^(.*)(\\.[a-z]+)$" _ ${name})
  set(hashed "${CMAKE_MATCH_1}.${h}${CMAKE_MATCH_2}")
  if(NOT EXISTS ${SITE}/${hashed})
    configure_file(${src} ${SITE}/${hashed} COPYONLY)
  endif()
  set(${out} ${hashed} PARENT_SCOPE)
  set_property(GLOBAL APPEND PROPERTY lp_site_files ${hashed})
endfunction()

lp_hashed(${PROGRAM}/lumopath.wasm lumopath.wasm wasm)
lp_hashed(${PROGRAM}/lumopath.data lumopath.data data)
lp_hashed(${PROGRAM}/lumopath.js lumopath.js js)
lp_hashed(${stage}/icons/icon.svg icons/icon.svg icon_svg_name)
lp_hashed(${stage}/icons/icon-192.png icons/icon-192.png icon_192)
lp_hashed(${stage}/icons/icon-512.png icons/icon-512.png icon_512)
lp_hashed(${stage}/icons/icon-maskable-512.png icons/icon-maskable-512.png icon_maskable)

set(LP_ICON_SVG ${icon_svg_name})
set(LP_ICON_192 ${icon_192})
set(LP_ICON_512 ${icon_512})
set(LP_ICON_MASKABLE ${icon_maskable})
configure_file(${WEB}/manifest.webmanifest ${stage}/manifest.webmanifest @ONLY)
lp_hashed(${stage}/manifest.webmanifest manifest.webmanifest manifest)

set(LP_JS ${js})
set(LP_WASM ${wasm})
set(LP_DATA ${data})
set(LP_MANIFEST ${manifest})
set(LP_FILES_JSON "{\"lumopath.wasm\": \"${wasm}\", \"lumopath.data\": \"${data}\"}")
# The loading screen's icon is drawn from the page itself, in its first paint: an image
# fetched beside the big downloads would paint when it arrives, later each time.
string(REGEX MATCH "<svg[^>]*>(.*)</svg>" _ "${icon_svg}")
set(LP_ICON_SYMBOL "<svg width=\"0\" height=\"0\" style=\"position:absolute\" aria-hidden=\"true\"><symbol id=\"lp-icon\" viewBox=\"0 0 128 128\">${CMAKE_MATCH_1}</symbol></svg>")
string(REGEX REPLACE "\n *" " " LP_ICON_SYMBOL "${LP_ICON_SYMBOL}")
# The page reads the stored progress from its first moment, in its own head.
file(READ ${WEB}/storage.js LP_STORAGE_JS)
configure_file(${WEB}/index.html ${SITE}/index.html @ONLY)

# The service worker keeps these; its cache is named after the page's hash, which names all
# the others.
get_property(files GLOBAL PROPERTY lp_site_files)
file(SHA256 ${SITE}/index.html page_hash)
string(SUBSTRING ${page_hash} 0 16 LP_CACHE_VERSION)
set(LP_CACHE_FILES "")
foreach(f IN LISTS files)
  string(APPEND LP_CACHE_FILES "  './${f}',\n")
endforeach()
configure_file(${WEB}/sw.js ${SITE}/sw.js @ONLY)

# The word meanings, fetched by the game when its first card opens: beside the page under their
# own names, kept by the service worker once fetched, never in the first download.
set(meanings "")
file(GLOB meaning_files RELATIVE ${MEANINGS} ${MEANINGS}/*)
foreach(f IN LISTS meaning_files)
  configure_file(${MEANINGS}/${f} ${SITE}/assets/meanings/${f} COPYONLY)
  list(APPEND meanings assets/meanings/${f})
endforeach()

# Files of earlier builds go; the site holds one build.
set(keep index.html sw.js ${files} ${meanings})
file(GLOB_RECURSE present RELATIVE ${SITE} ${SITE}/*)
foreach(f IN LISTS present)
  string(REGEX REPLACE "\\.(br|gz)$" "" base ${f})
  if(NOT base IN_LIST keep)
    file(REMOVE ${SITE}/${f})
  endif()
endforeach()

# Precompressed copies of what compresses (PNGs do not).
foreach(f IN LISTS keep)
  if(f MATCHES "\\.png$")
    continue()
  endif()
  # Compressed again when the file has changed since its copy was made (gzip gives the copy
  # the file's time, brotli -n the time it wrote it). The page, the service worker and the
  # meanings keep their names from build to build; hashed names never change.
  if(NOT EXISTS ${SITE}/${f}.br OR NOT ${SITE}/${f}.br IS_NEWER_THAN ${SITE}/${f})
    execute_process(COMMAND ${BROTLI} -f -n -q 11 -o ${SITE}/${f}.br ${SITE}/${f} RESULT_VARIABLE rc)
    if(rc)
      message(FATAL_ERROR "cannot compress ${f} with brotli")
    endif()
  endif()
  if(NOT EXISTS ${SITE}/${f}.gz OR NOT ${SITE}/${f}.gz IS_NEWER_THAN ${SITE}/${f})
    execute_process(COMMAND ${GZIP} -9 -n -k -f ${SITE}/${f} RESULT_VARIABLE rc)
    if(rc)
      message(FATAL_ERROR "cannot compress ${f} with gzip")
    endif()
  endif()
endforeach()
