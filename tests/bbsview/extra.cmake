# The viewer's tests run the built program.
list(APPEND bbsview_test_definitions BBSVIEW_EXE="$<TARGET_FILE:bbsview>")
