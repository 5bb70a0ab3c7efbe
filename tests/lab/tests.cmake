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
