# The layers of the core and of the UI as a build rule: pontum_core is built only after
# cmake/layer_check.cmake has found no include that runs up the layers of either (see
# docs/architecture.md).
file(GLOB_RECURSE PONTUM_LAYER_CHECKED_FILES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/core/*.h ${PROJECT_SOURCE_DIR}/src/core/*.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/*.h ${PROJECT_SOURCE_DIR}/src/ui/*.cpp)
set(PONTUM_LAYER_CHECK_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/layer_check.cmake)
set(PONTUM_LAYER_CHECK_STAMP ${CMAKE_CURRENT_BINARY_DIR}/layer_check.stamp)
add_custom_command(
  OUTPUT ${PONTUM_LAYER_CHECK_STAMP}
  COMMAND ${CMAKE_COMMAND} -DCORE_DIR=${PROJECT_SOURCE_DIR}/src/core -P ${PONTUM_LAYER_CHECK_SCRIPT}
  COMMAND ${CMAKE_COMMAND} -DUI_DIR=${PROJECT_SOURCE_DIR}/src/ui -P ${PONTUM_LAYER_CHECK_SCRIPT}
  COMMAND ${CMAKE_COMMAND} -E touch ${PONTUM_LAYER_CHECK_STAMP}
  DEPENDS ${PONTUM_LAYER_CHECKED_FILES} ${PONTUM_LAYER_CHECK_SCRIPT}
  COMMENT "Checking the layers of the core and the UI"
  VERBATIM)
add_custom_target(pontum_layer_check DEPENDS ${PONTUM_LAYER_CHECK_STAMP})
add_dependencies(pontum_core pontum_layer_check)

# The check itself, on small trees: each case names the text its run must print.
if(PONTUM_BUILD_TESTS)
  enable_testing()
  set(PONTUM_LAYER_CHECK_CASES
    "clean|^$"
    "back_include|db/reads_records.cpp: db may not include metadata"
    "same_layer|login/login_rules.cpp: login may not include rules"
    "ui_include|form/form_page.cpp: the core never includes the UI"
    "widget_header|shell/dialog.cpp: the core never includes a widget header"
    "unknown_area|src/core/misc/ is no known area"
    "unknown_target|net/address.cpp: includes an unknown area"
    "menu_sql_above_metadata|search/target_menu.cpp: SQL text on menu_path above the metadata area"
    "ui_tree_clean|^$"
    "ui_tree_same_floor|src/ui/search/result_page.cpp: search may not include form"
    "ui_tree_reads_db|src/ui/login/status.cpp: the UI never includes the database area")
  foreach(case IN LISTS PONTUM_LAYER_CHECK_CASES)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 name)
    list(GET parts 1 expected)
    set(test layer_check.${name})
    # Cases named ui_tree_* are trees of UI areas.
    set(dir_option -DCORE_DIR=${PROJECT_SOURCE_DIR}/tests/layer_check/${name})
    if(name MATCHES "^ui_tree_")
      set(dir_option -DUI_DIR=${PROJECT_SOURCE_DIR}/tests/layer_check/${name})
    endif()
    add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} ${dir_option} -P ${PONTUM_LAYER_CHECK_SCRIPT})
    if(name MATCHES "clean$")
      set_tests_properties(${test} PROPERTIES FAIL_REGULAR_EXPRESSION "break the layering|no known area|unknown area")
    else()
      # Fails the run (non-zero exit) and names the offending line.
      set_tests_properties(${test} PROPERTIES WILL_FAIL TRUE)
      add_test(NAME ${test}.names_the_line COMMAND ${CMAKE_COMMAND} ${dir_option} -P ${PONTUM_LAYER_CHECK_SCRIPT})
      set_tests_properties(${test}.names_the_line PROPERTIES PASS_REGULAR_EXPRESSION "${expected}")
    endif()
  endforeach()
endif()
