# Fails when a source file of engine/, testbed/ or app/ under ROOT includes a file
# of a layer it may not depend on, listing each offending file:line and edge.
#
# Each engine layer but the interface (engine/api, namespace korvi::api beside the
# public korvi) is named after its folder, and its code lives in namespace
# korvi::<layer> (or one below it); the group folders runtime/ (the bottom
# layer's modules: korvi::util, korvi::async, korvi::event_loop, korvi::events,
# korvi::json, korvi::scenario) and test_manager/ (one layer per test part) add
# no name of their own. The types of the public interface stay in korvi.
# Layers, from the bottom up, and what each may include besides itself:
#   runtime      engine/runtime                    nothing
#   network      engine/network                    runtime
#   model        engine/model                      runtime
#   database     engine/database                   runtime (a queued result is kept as text)
#   web_service  engine/web_service (messages and authentication included)
#                                                  network, model, database, runtime
#                                                  (the authentication manager keeps its
#                                                  token in the engine database)
#   detection    engine/detection                  web_service, database, network, model, runtime
#   process      engine/process                    detection and everything below it
#                                                  (the engine process owns the detectors)
#   browser      engine/browser                    process and everything below it
#   step_manager engine/step_manager but graph     browser and everything below it
#                                                  (the steps, their manager and contexts)
#   speed        engine/test_manager/speed         step_manager and everything below it
#   browse       engine/test_manager/browse        step_manager and everything below it
#   stream       engine/test_manager/stream        step_manager and everything below it
#   results      engine/results                    step_manager and everything below it
#                (no step module includes another test part's module)
#   graph        engine/step_manager/graph         every step module: the one place
#                                                  that knows all the steps of a test
#   interface    engine/api                        every engine layer
#   fuzz         engine/fuzz                       every engine layer below the interface
#   testbed      testbed                           nothing: the stand-in shares no engine code
# The desktop program's layers, each of which may also include the engine's
# public interface: the headers engine/api/engine.h, delegate.h and korvi.h, the
# host event-loop headers of engine/runtime/event_loop (the loop delegate, queued
# task, socket watcher, timer, default loop) and the engine headers they include,
# directly or not. Nothing of the engine or the stand-in includes app/.
#   app_base     app/base, ciphers, engine_log,    nothing (the stores, settings, theme,
#                event_loop, translations,         text lookup, paths, fonts, display
#                resources                         helpers, ciphers, start-up checks,
#                                                  the engine log and the loop glue)
#   app_widgets  app/widgets                       app_base
#   app_web_service  app/web_service               app_base (the account client reports
#                                                  through its own AccountHost)
#   app_part_hosts   app/part_hosts                web_service, base (what the window and
#                                                  the controller ask of the pages, the
#                                                  bars and the overlay, and they of the
#                                                  controller, one small interface per role)
#   app_controller   app/controller                part_hosts, web_service, widgets, base
#   app_bars     app/bars                          app_controller and everything below it
#   app_pages    app/pages                         app_controller and everything below it
#                                                  (the bars and the overlay through the
#                                                  roles of part_hosts)
#   app_overlay  app/overlay                       app_bars, app_controller and everything
#                                                  below it
#                (outside tests, none of these three includes the controller's own
#                class: they ask it through the interfaces it implements)
#   app_window   app/window, app/main.cpp          every app layer: the main window
#                                                  composing the bars, overlay and pages
# Test code (any file under a tests/ or bench/ folder, and the fuzz targets,
# which drive code the way its tests do) follows the row of the
# module it tests; a tests/ folder belongs to its module's layer, so a test may
# use the test-support headers of any module its row allows. Engine and program
# test code may also include the stand-in's fixture (testbed/fixture); program
# test code may also include app_window, whose app/tests and app/bench hold the
# program's shared test support and whose window the pages are tried in, and the
# tests of the bars, the pages and the overlay each other's parts, which that
# window composes. Code
# outside tests/ and bench/ never includes a file inside them. A folder of
# engine/ or app/ with no layer fails the check until it is given one here.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
    message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check_include_layers.cmake")
endif()

set(engine_layers runtime network model web_service database detection process browser step_manager speed browse
                  stream results graph interface)
set(allowed_runtime runtime)
set(allowed_network network runtime)
set(allowed_model model runtime)
set(allowed_web_service web_service network model database runtime)
set(allowed_database database runtime)
set(allowed_detection detection web_service database network model runtime)
set(allowed_process process detection web_service database network model runtime)
set(allowed_browser browser process detection web_service database network model runtime)
set(allowed_step_manager step_manager ${allowed_browser})
foreach(part speed browse stream results)
    set(allowed_${part} ${part} ${allowed_step_manager})
endforeach()
set(allowed_graph graph speed browse stream results ${allowed_step_manager})
set(allowed_interface ${engine_layers})
set(allowed_fuzz fuzz ${allowed_graph})
set(allowed_testbed testbed)
set(app_layers app_base app_widgets app_web_service app_part_hosts app_controller app_bars app_pages app_overlay
               app_window)
set(allowed_app_base app_base)
set(allowed_app_widgets app_widgets app_base)
set(allowed_app_web_service app_web_service app_base)
set(allowed_app_part_hosts app_part_hosts app_web_service app_base)
set(allowed_app_controller app_controller app_part_hosts app_web_service app_widgets app_base)
set(allowed_app_bars app_bars ${allowed_app_controller})
set(allowed_app_pages app_pages ${allowed_app_controller})
set(allowed_app_overlay app_overlay app_bars ${allowed_app_controller})
set(allowed_app_window ${app_layers})
# A host that runs the engine on its own loop implements the event-loop interface
# and drives its tasks, timers and watchers, so those headers are public too.
set(engine_public_entries engine/api/engine.h engine/api/delegate.h engine/api/korvi.h
    engine/runtime/event_loop/event_loop_delegate.h engine/runtime/event_loop/queued_task.h
    engine/runtime/event_loop/socket_watcher.h engine/runtime/event_loop/timer.h
    engine/runtime/event_loop/default_event_loop.h)

# Sets <out> to the layer of <path> (relative to ROOT), "" outside engine/,
# testbed/ and app/, or "none" for an engine or app folder that has no layer yet.
function(korvi_layer_of path out)
    if(path MATCHES "^engine/step_manager/graph/")
        set(layer graph)
    elseif(path MATCHES "^engine/(runtime|network|model|web_service|database|detection|process|browser|step_manager|results|fuzz)/")
        set(layer ${CMAKE_MATCH_1})
    elseif(path MATCHES "^engine/api/")
        set(layer interface)
    elseif(path MATCHES "^engine/test_manager/(speed|browse|stream)/")
        set(layer ${CMAKE_MATCH_1})
    elseif(path MATCHES "^testbed/")
        set(layer testbed)
    elseif(path MATCHES "^app/(base|ciphers|engine_log|event_loop|translations|resources)/")
        set(layer app_base)
    elseif(path MATCHES "^app/(widgets|web_service|part_hosts|controller)/")
        set(layer app_${CMAKE_MATCH_1})
    elseif(path MATCHES "^app/(pages|bars|overlay)/")
        set(layer app_${CMAKE_MATCH_1})
    elseif(path MATCHES "^app/(window|tests|bench)/" OR path STREQUAL "app/main.cpp")
        set(layer app_window)
    elseif(path MATCHES "^app/")
        set(layer none)
    elseif(path MATCHES "^engine/[^/]+/")
        set(layer none)
    else()
        set(layer "")
    endif()
    set(${out} ${layer} PARENT_SCOPE)
endfunction()

function(korvi_is_test_code path out)
    if(path MATCHES "/(tests|bench)/" OR path MATCHES "^engine/fuzz/")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# Sets <out> to the included file relative to ROOT, or "" when it is not in the
# tree (system and generated headers). The including file's folder comes first,
# then the include folders the build gives engine, stand-in and program code.
function(korvi_resolve_include from included out)
    get_filename_component(from_dir ${ROOT}/${from} DIRECTORY)
    foreach(dir ${from_dir} ${ROOT}/engine ${ROOT}/testbed/src ${ROOT} ${ROOT}/app)
        if(EXISTS ${dir}/${included} AND NOT IS_DIRECTORY ${dir}/${included})
            get_filename_component(absolute ${dir}/${included} ABSOLUTE)
            file(RELATIVE_PATH relative ${ROOT} ${absolute})
            set(${out} ${relative} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

# Sets <out> to the quoted includes of <source> that resolve inside the tree.
function(korvi_tree_includes source out)
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    set(found "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
        korvi_resolve_include(${source} ${included} target)
        if(NOT target STREQUAL "")
            list(APPEND found ${target})
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# The engine's public interface: its entry headers and everything they include.
set(engine_public_headers "")
set(pending "")
foreach(entry ${engine_public_entries})
    if(EXISTS ${ROOT}/${entry})
        list(APPEND pending ${entry})
    endif()
endforeach()
while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST engine_public_headers)
        continue()
    endif()
    list(APPEND engine_public_headers ${header})
    korvi_tree_includes(${header} included_headers)
    list(APPEND pending ${included_headers})
endwhile()

file(GLOB_RECURSE sources RELATIVE ${ROOT}
     ${ROOT}/engine/*.h ${ROOT}/engine/*.hpp ${ROOT}/engine/*.c ${ROOT}/engine/*.cpp
     ${ROOT}/testbed/*.h ${ROOT}/testbed/*.hpp ${ROOT}/testbed/*.c ${ROOT}/testbed/*.cpp
     ${ROOT}/app/*.h ${ROOT}/app/*.cpp)
list(SORT sources)

set(offences "")
foreach(source ${sources})
    korvi_layer_of(${source} layer)
    korvi_is_test_code(${source} source_is_test)
    if(layer STREQUAL "none")
        string(REGEX MATCH "^[^/]+" top ${source})
        list(APPEND offences "${source}: ${top} folder without a layer")
        continue()
    endif()
    file(READ ${ROOT}/${source} text)
    if(NOT text MATCHES "#[ \t]*include[ \t]*\"")
        continue()
    endif()
    # Characters that CMake lists treat specially would split or join lines.
    string(REPLACE "\\" "/" text "${text}")
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
            continue()
        endif()
        set(included ${CMAKE_MATCH_1})
        korvi_resolve_include(${source} ${included} target)
        if(target STREQUAL "")
            continue()
        endif()
        korvi_layer_of(${target} target_layer)
        korvi_is_test_code(${target} target_is_test)
        set(where "${source}:${number}: ${layer} -> ${target_layer} (\"${included}\")")
        if(target_is_test AND NOT source_is_test)
            list(APPEND offences "${where}: code outside tests includes test code")
        elseif(source_is_test AND NOT layer STREQUAL "testbed" AND target MATCHES "^testbed/fixture/")
            continue()
        elseif(layer IN_LIST app_layers AND target IN_LIST engine_public_headers)
            continue()
        elseif(source_is_test AND layer IN_LIST app_layers AND target_layer STREQUAL "app_window")
            continue()
        elseif(source_is_test AND layer MATCHES "^app_(bars|pages|overlay)$" AND target_layer MATCHES
                                                                              "^app_(bars|pages|overlay)$")
            continue()
        elseif(NOT source_is_test AND layer MATCHES "^app_(bars|pages|overlay)$" AND target STREQUAL
                                                                                "app/controller/application_controller.h")
            list(APPEND offences "${where}: pages, bars and the overlay ask the controller through an interface")
        elseif(NOT target_layer IN_LIST allowed_${layer})
            list(APPEND offences "${where}")
        endif()
    endforeach()
endforeach()

list(LENGTH sources checked)
if(offences)
    list(LENGTH offences count)
    list(JOIN offences "\n  " text)
    message(FATAL_ERROR "${count} include(s) outside the allowed layers:\n  ${text}")
endif()
message(STATUS "${checked} files include only what their layer allows")
