# Helpers shared by every folder's CMakeLists.txt.

set(MARVESSA_SOURCE_ROOT ${CMAKE_SOURCE_DIR})
set(MARVESSA_ARTIFACTS_DIR ${CMAKE_BINARY_DIR}/artifacts)
file(MAKE_DIRECTORY ${MARVESSA_ARTIFACTS_DIR})

function(marvessa_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(MARVESSA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_include_directories(${target} PUBLIC ${MARVESSA_SOURCE_ROOT} ${CMAKE_BINARY_DIR}/generated)
endfunction()

if(MARVESSA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(MARVESSA_FUZZ)
  # Instrument every library for coverage; only the fuzz targets link the fuzzer driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# A library made of every .cpp/.h in one folder (not its subfolders, which are
# targets of their own). New files join the target without editing CMake.
function(marvessa_folder_library target)
  cmake_parse_arguments(ARG "SHARED" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # A folder that has no code yet still offers its target, so dependants link.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${MARVESSA_SOURCE_ROOT} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARG_LINK})
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_SHARED)
    add_library(${target} SHARED ${sources})
  else()
    add_library(${target} STATIC ${sources})
  endif()
  marvessa_compile_options(${target})
  target_link_libraries(${target} PUBLIC ${ARG_LINK})
endfunction()
