# One library per module folder; the folder's own headers are public to its
# dependants through the include root `src/`. Static in the program that is
# shipped (fewer relocations when it starts); shared when VELMORA_SHARED_LIBS
# is on, as in the sanitizer build the tests use, where some sixty test
# programs would otherwise each carry their own copy of every module.
function(velmora_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  if(VELMORA_SHARED_LIBS)
    add_library(${name} SHARED ${M_SOURCES})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/velmora)
  else()
    add_library(${name} STATIC ${M_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${M_DEPS})
endfunction()

# A module the program loads the first time it is needed (rtti::LoadModuleFunction),
# so that its libraries are not loaded at start-up: built beside the programs
# without the "lib" prefix, installed in the program's library folder, and
# always built with `user`, the library that loads it.
function(velmora_module_on_demand name user)
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/velmora)
  add_dependencies(${user} ${name})
endfunction()

# A GoogleTest program run by ctest under the offscreen Qt platform.
# GUI marks a program that drives real windows: it runs a second time on a
# private X server with a window manager (Qt's xcb platform), as on a desktop.
function(velmora_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE velmora_test_main ${T_DEPS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # intercept_tls_get_addr=0: the sanitizer runtime of GCC 12 takes some
  # dynamic TLS blocks for an old glibc layout and its leak check then dies
  # reading them ("Tracer caught signal 11") after a test has passed.
  set(env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0;ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0;UBSAN_OPTIONS=print_stacktrace=1")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${env}")
  if(T_GUI)
    add_test(NAME ${name}_xcb COMMAND ${PROJECT_SOURCE_DIR}/tests/support/xcb-run.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name}_xcb PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}" LABELS xcb)
  endif()
  target_compile_definitions(${name} PRIVATE
    VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMORA_ORACLE_DIR="${PROJECT_SOURCE_DIR}/tests/oracles"
    VELMORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()
