# Rewrites the linked Windows stub with each distinct resource block stored
# once (cmake -P), through the native tree's stubcompact.
#
# Inputs: TOOL (stubcompact), STUB (the linked twlaunch.exe).
# When the tool fails, the stub is removed, so that the next build links it
# again instead of keeping a stub that missed this step.
execute_process(
  COMMAND "${TOOL}" "${STUB}" "${STUB}.compact"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  file(REMOVE "${STUB}" "${STUB}.compact")
  message(FATAL_ERROR "${TOOL} failed on ${STUB} (${status}):\n${output}")
endif()
file(RENAME "${STUB}.compact" "${STUB}")
# A program, like the linker's output it replaces.
file(CHMOD "${STUB}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
string(STRIP "${output}" output)
message(STATUS "${output}")
