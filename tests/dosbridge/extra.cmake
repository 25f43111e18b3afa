# The emulator bridge and the batch file that asks it, on POSIX hosts only:
# served with --once as the BBS's user (a test run as root starts it as
# nobody), and under real DOSBox (Debian package dosbox) when it is there.
if(NOT TARGET dosbridge)
  set(dosbridge_test_skip ON)
else()
  set(dosbridge_test_dependencies quorvel)
  set(dosbridge_test_definitions DOSBRIDGE_EXE="$<TARGET_FILE:dosbridge>")
endif()
