# Every layer is one static library built from the sources of its folder.
# The include check below (cmake/check_layer.cmake, which holds the order of
# the layers) refuses any include of a higher layer or of a sibling, so the
# layering is enforced by the build itself, not by convention.

function(velmora_layer target folder)
  file(GLOB _sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(sub IN LISTS ARGN)
    file(GLOB _more CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/${sub}/*.cpp)
    list(APPEND _sources ${_more})
  endforeach()
  add_library(${target} STATIC ${_sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  add_custom_target(${target}_layer_check
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DFOLDER=${folder}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_layer.cmake
    COMMENT "Checking that ${folder} includes no higher layer")
  add_dependencies(${target} ${target}_layer_check)
endfunction()
