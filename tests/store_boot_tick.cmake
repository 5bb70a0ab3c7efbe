# Stores an uptime of 0 as "LastBootTick" in the test home, so that no
# window or console scan started by a test takes itself for the first start
# since the system started: that start would probe the whole /24.
# Usage: cmake -DFILE=<home>/.config/ZeDadu/RebootCheck.conf -P store_boot_tick.cmake
if(NOT FILE)
  message(FATAL_ERROR "FILE not set")
endif()
# QSettings' text form of 8 zero bytes.
file(WRITE "${FILE}" "[General]\nLastBootTick=@ByteArray(\\0\\0\\0\\0\\0\\0\\0\\0)\n")
