# Run by `cmake --install`: copies the engine's headers that the public ones include, as the compiler
# finds them. Given: compiler, source (the tree's src/) and destination (include/tarrow).

file(GLOB_RECURSE public RELATIVE ${source} ${source}/API/*.h ${source}/DiscWriter/*.h)
set(lines "")
foreach(header IN LISTS public)
    string(APPEND lines "#include \"${header}\"\n")
endforeach()
set(probe ${CMAKE_CURRENT_BINARY_DIR}/TarrowPublicHeaders.cpp)
file(WRITE ${probe} "${lines}")

execute_process(
    COMMAND ${compiler} -std=c++20 -I${source} -MM ${probe}
    OUTPUT_VARIABLE dependencies RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot list the headers that the API and the disc writer include: ${error}")
endif()
string(REGEX MATCHALL "${source}/Engine/[^ \\\\\n]+\\.h" engine "${dependencies}")
list(REMOVE_DUPLICATES engine)
foreach(header IN LISTS engine)
    file(RELATIVE_PATH relative ${source} ${header})
    get_filename_component(folder ${relative} DIRECTORY)
    file(INSTALL ${header} DESTINATION ${destination}/${folder})
endforeach()
file(REMOVE ${probe})
