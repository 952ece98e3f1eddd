# Runs `npm ci` in PAGE_DIR when its installed packages are missing or older than the lock file.
set(installed ${PAGE_DIR}/node_modules/.package-lock.json)
if(NOT EXISTS ${installed} OR ${PAGE_DIR}/package-lock.json IS_NEWER_THAN ${installed})
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${PAGE_DIR} COMMAND_ERROR_IS_FATAL ANY)
endif()
