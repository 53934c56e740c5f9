# Each target sees only the source folders it may include: a folder of its
# own in the build tree holds links to them (model -> <source>/model, ...),
# so `#include "model/Record.h"` reads as before and an include of a layer
# above fails to compile. A target's PUBLIC folders reach what links it.
function(rubrica_include_folder target visibility)
  set(dir ${PROJECT_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${dir})
  foreach(layer ${ARGN})
    if(NOT EXISTS ${dir}/${layer})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${dir}/${layer} SYMBOLIC COPY_ON_ERROR)
    endif()
  endforeach()
  target_include_directories(${target} ${visibility} ${dir})
endfunction()
