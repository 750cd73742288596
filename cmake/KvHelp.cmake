# Help pages: each program has its own book of HTML pages, copied to bin/Help/<book> (the book is
# the program's executable name), where its help object looks for them.
#
#   kv_add_help_pages(<target> BOOK <book> PAGES <file>:<name> ...)
#
# copies help/<file> of the calling folder to bin/Help/<book>/<name>.html ("common/<file>": a page
# the programs share, from apps/common/help). A page is named after
# the help context that shows it (one file may serve several contexts), "index" is the book's
# contents and the fallback for a context without a page. Pages link to each other by those
# names. <target> builds the book; the program and its tests depend on it.
function(kv_add_help_pages target)
  cmake_parse_arguments(ARG "" "BOOK" "PAGES" ${ARGN})
  set(folder ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Help/${ARG_BOOK})
  set(outputs)
  foreach(entry IN LISTS ARG_PAGES)
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 page)
    list(GET parts 1 name)
    if(page MATCHES "^common/(.*)$")
      set(source ${PROJECT_SOURCE_DIR}/apps/common/help/${CMAKE_MATCH_1})
    else()
      set(source ${CMAKE_CURRENT_SOURCE_DIR}/help/${page})
    endif()
    add_custom_command(OUTPUT ${folder}/${name}.html
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/${name}.html
      DEPENDS ${source} VERBATIM)
    list(APPEND outputs ${folder}/${name}.html)
  endforeach()
  add_custom_target(${target} DEPENDS ${outputs})
endfunction()
