# Run by cpack on the staged tree before it is packed: man pages and the
# changelog gzipped as Debian keeps them (-n: no name or time inside, so the
# same source gives the same package).
file(GLOB_RECURSE _pages ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.1)
file(GLOB_RECURSE _logs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/changelog)
if(NOT _pages OR NOT _logs)
  message(FATAL_ERROR "no man pages or changelog staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(page IN LISTS _pages _logs)
  execute_process(COMMAND gzip -n -9 -f ${page} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${page} failed")
  endif()
endforeach()
