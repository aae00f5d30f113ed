# qv_add_test(<name> SOURCES ... [LIBS ...] [LABELS unit|x11|dbus ...] [TIMEOUT s])
#
# Builds one GoogleTest binary and registers it with CTest. Every test runs
# through scripts/test-env, which gives it a private HOME and XDG folders;
# the label x11 adds a private Xvfb display, the label dbus a private session
# bus (with gnome-keyring's Secret Service on it).
find_package(GTest REQUIRED)

function(qv_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main ${T_LIBS})
  # The tests of the Qt side (every folder from platform/ on) get the
  # platform's test doubles.
  if(TARGET qv_platform_testing)
    target_link_libraries(${name} PRIVATE qv_platform_testing)
  endif()
  set(flags)
  if("x11" IN_LIST T_LABELS)
    list(APPEND flags --x11)
  endif()
  if("dbus" IN_LIST T_LABELS)
    list(APPEND flags --keyring)
  endif()
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/test-env ${flags} -- $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
  if(T_ENV)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
endfunction()
