# Script-level lab tests. The lab itself comes up in the vvlab fixture
# (tests/CMakeLists.txt); these run inside its scanner namespace.
find_program(VV_PYTHON3 NAMES python3)
if(NOT VV_PYTHON3)
  set(VV_PYTHON3 python3)
endif()

# Proves every host of the lab with plain clients, so a broken lab is told
# apart from a broken scanner.
add_test(NAME lab_selfcheck
  COMMAND ${VV_LAB} exec env ${VV_TEST_ENV} ${VV_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/selfcheck.py)
set_tests_properties(lab_selfcheck PROPERTIES
  FIXTURES_REQUIRED vvlab LABELS lab SKIP_RETURN_CODE 77 RUN_SERIAL TRUE TIMEOUT 120)

# The console mode's JSON and CSV results, read back by Python's json and
# csv modules.
add_test(NAME lab_results_formats
  COMMAND ${VV_LAB} exec env ${VV_TEST_ENV} ${VV_PYTHON3}
          ${PROJECT_SOURCE_DIR}/tests/app/lab_results_formats.py $<TARGET_FILE:dovevezover>)
set_tests_properties(lab_results_formats PROPERTIES
  FIXTURES_REQUIRED vvlab LABELS lab SKIP_RETURN_CODE 77 RUN_SERIAL TRUE TIMEOUT 600)

# The device memory in the console mode: marks, labels, moved and gone
# devices, two scans at once, a damaged store (list scans into a store of
# its own; lab hosts moved or taken down are put back).
add_test(NAME lab_device_memory
  COMMAND ${VV_LAB} exec env ${VV_TEST_ENV} ${VV_PYTHON3}
          ${PROJECT_SOURCE_DIR}/tests/memory/lab_device_memory.py $<TARGET_FILE:dovevezover>)
set_tests_properties(lab_device_memory PROPERTIES
  FIXTURES_REQUIRED vvlab LABELS lab SKIP_RETURN_CODE 77 RUN_SERIAL TRUE TIMEOUT 120)

# A session end (SIGTERM) while the error box of a report given at start is
# up ends the window program at once.
add_test(NAME lab_wm_session_end
  COMMAND ${VV_LAB} exec env ${VV_TEST_ENV} ${PROJECT_SOURCE_DIR}/tests/with_window_manager
          sh ${PROJECT_SOURCE_DIR}/tests/app/ui/lab_wm_session_end.sh $<TARGET_FILE:dovevezover>)
set_tests_properties(lab_wm_session_end PROPERTIES
  FIXTURES_REQUIRED "vvlab;vvhome" LABELS lab SKIP_RETURN_CODE 77 RUN_SERIAL TRUE TIMEOUT 120)

# The window program loads the web engine only with its first page, from
# the report viewer's module, and shows a report handed to it there.
if(DOVEVEZOVER_WEBVIEW)
  add_test(NAME lab_wm_viewer_module
    COMMAND ${VV_LAB} exec env ${VV_TEST_ENV} ${PROJECT_SOURCE_DIR}/tests/with_window_manager
            sh ${PROJECT_SOURCE_DIR}/tests/reports/ui/lab_wm_viewer_module.sh $<TARGET_FILE:dovevezover>)
  set_tests_properties(lab_wm_viewer_module PROPERTIES
    FIXTURES_REQUIRED "vvlab;vvhome" LABELS lab SKIP_RETURN_CODE 77 RUN_SERIAL TRUE TIMEOUT 180)
endif()

# SIGINT and SIGTERM stop a console scan of the lab's /24 mid-run: the hosts
# found so far as valid JSON with "stopped": true, exit 130 / 143, and a
# progress line only when standard error is a terminal.
add_test(NAME lab_console_stop
  COMMAND ${VV_LAB} exec env ${VV_TEST_ENV} ${VV_PYTHON3}
          ${PROJECT_SOURCE_DIR}/tests/app/lab_console_stop.py $<TARGET_FILE:dovevezover>)
set_tests_properties(lab_console_stop PROPERTIES
  FIXTURES_REQUIRED "vvlab;vvhome" LABELS lab SKIP_RETURN_CODE 77 RUN_SERIAL TRUE TIMEOUT 120)

# The wide variant of the lab (a /16 with 1,280 live addresses) comes up for
# the wide-target tests only.
add_test(NAME lab_wide_up COMMAND sh -c "\"${VV_LAB}\" wide up; rc=$?; [ $rc -eq 0 ] || [ $rc -eq 77 ]")
add_test(NAME lab_wide_down COMMAND sh -c "\"${VV_LAB}\" wide down; rc=$?; [ $rc -eq 0 ] || [ $rc -eq 77 ]")
set_tests_properties(lab_wide_up PROPERTIES FIXTURES_SETUP vvwide LABELS lab TIMEOUT 120)
set_tests_properties(lab_wide_down PROPERTIES FIXTURES_CLEANUP vvwide LABELS lab TIMEOUT 120)

# CIDR and across-octet targets, a /20 found exactly, more than a /16
# refused, SIGINT stopping a /16 run.
add_test(NAME lab_wide_scan
  COMMAND ${VV_LAB} wide exec env ${VV_TEST_ENV} ${VV_PYTHON3}
          ${PROJECT_SOURCE_DIR}/tests/app/lab_wide_scan.py $<TARGET_FILE:dovevezover>)
set_tests_properties(lab_wide_scan PROPERTIES
  FIXTURES_REQUIRED vvwide LABELS lab SKIP_RETURN_CODE 77 RUN_SERIAL TRUE TIMEOUT 180)
