# The browser build's libraries, from the prefix scripts/web-deps built them into,
# under the target names the desktop build gets from pkg-config and find_package.
if(NOT BP_WEB_DEPS OR NOT EXISTS ${BP_WEB_DEPS}/.complete)
  message(FATAL_ERROR "BP_WEB_DEPS must name the prefix scripts/web-deps printed (make web sets it)")
endif()

# glm, nlohmann-json and stb are headers from their Debian packages. Only their own
# folders are put on the path: the rest of /usr/include is the desktop's.
set(BP_WEB_HEADERS ${CMAKE_BINARY_DIR}/debian-headers)
file(MAKE_DIRECTORY ${BP_WEB_HEADERS})
foreach(dir glm nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing (scripts/install-deps installs it)")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${BP_WEB_HEADERS}/${dir} SYMBOLIC)
endforeach()

function(bp_web_lib name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}")
  if(ARG_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
  endif()
  if(ARG_OPTIONS)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_OPTIONS "${ARG_OPTIONS}")
  endif()
endfunction()

set(D ${BP_WEB_DEPS})
bp_web_lib(nlohmann_json::nlohmann_json INCLUDES ${BP_WEB_HEADERS})
bp_web_lib(glm::glm INCLUDES ${BP_WEB_HEADERS})
# No threads in the browser build: what the desktop does beside the frame runs in it.
bp_web_lib(Threads::Threads INCLUDES ${CMAKE_SOURCE_DIR}/src/platform/web/compat
  OPTIONS -Wno-deprecated-experimental-coroutine)
bp_web_lib(PkgConfig::SDL2 INCLUDES ${D}/include ${D}/include/SDL2 ${BP_WEB_HEADERS} LIBS ${D}/lib/libSDL2.a)
bp_web_lib(PkgConfig::SDL2_MIXER INCLUDES ${D}/include ${D}/include/SDL2 LIBS ${D}/lib/libSDL2_mixer.a PkgConfig::SDL2)
bp_web_lib(PkgConfig::BULLET INCLUDES ${D}/include/bullet
  LIBS ${D}/lib/libBulletSoftBody.a ${D}/lib/libBulletDynamics.a ${D}/lib/libBulletCollision.a ${D}/lib/libLinearMath.a)
bp_web_lib(PkgConfig::IMGUI INCLUDES ${D}/include/imgui LIBS ${D}/lib/libimgui.a PkgConfig::SDL2)
# WebGL2 is OpenGL ES 3.0: the toolchain brings its headers.
bp_web_lib(PkgConfig::GLES INCLUDES "")
set(RECAST_INCLUDE_DIR ${D}/include/recastnavigation ${D}/include)
set(RECAST_LIB ${D}/lib/libRecast.a)
set(DETOUR_LIB ${D}/lib/libDetour.a)
set(DETOUR_CROWD_LIB ${D}/lib/libDetourCrowd.a)

# The exceptions the scene and preferences readers catch are caught in the browser too.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The page: index.html with its .js, .wasm and the assets as index.data. The data
# package's loader is made apart and put after web/pre.js, so that under node the
# package is found beside the script whatever the working folder.
function(bp_web_page target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX .html)
  set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/index.data ${CMAKE_BINARY_DIR}/index.data.js
    COMMAND ${Python3_EXECUTABLE} ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py index.data
      --preload ${CMAKE_SOURCE_DIR}/assets@/assets ${font}@${font} --js-output=index.data.js
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS ${assets} ${font}
    COMMENT "Packing the assets for the page")
  add_custom_target(${target}_data DEPENDS ${CMAKE_BINARY_DIR}/index.data ${CMAKE_BINARY_DIR}/index.data.js)
  add_dependencies(${target} ${target}_data)
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sMINIFY_HTML=0 -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -sASYNCIFY=1
    -sEXPORTED_RUNTIME_METHODS=[callMain,FS,IDBFS,ccall]
    -sEXPORTED_FUNCTIONS=[_main,_bp_page_tap_point,_bp_page_ui_centre,_bp_page_position,_bp_page_save,_malloc,_free]
    # SDL's audio asks for these from its inline JavaScript, which cannot name them itself.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-js-helpers.json
    -lidbfs.js -lnodefs.js -lhtml5
    "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "SHELL:--pre-js ${CMAKE_BINARY_DIR}/index.data.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell.html
    ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_BINARY_DIR}/index.data.js)
endfunction()
