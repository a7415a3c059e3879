# The few commands that a folder's CMakeLists.txt is written with.

include(GoogleTest)

# Adds each folder below this one that has a CMakeLists.txt.
function(tarrow_add_subfolders)
    file(GLOB lists CONFIGURE_DEPENDS */CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()

# Adds the sources of this folder and of its wii/ to a target, then the folders below.
function(tarrow_add_folder target)
    file(GLOB sources CONFIGURE_DEPENDS *.cpp wii/*.cpp)
    target_sources(${target} PRIVATE ${sources})
    tarrow_add_subfolders()
endfunction()

# Makes one test executable of this folder's sources, linked with the given libraries.
function(tarrow_add_tests name)
    file(GLOB sources CONFIGURE_DEPENDS *.cpp)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE TarrowTestMain ${ARGN})
    target_compile_options(${name} PRIVATE -Og) # The test macros are slow to optimise.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin/tests)
    gtest_discover_tests(${name} TEST_PREFIX ${name}/ DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    tarrow_add_subfolders()
endfunction()

# Makes a logic module of this folder's sources. It links with nothing: all that it does not hold
# itself comes from the program that loads it.
function(tarrow_add_logic_module name)
    file(GLOB sources CONFIGURE_DEPENDS *.cpp)
    add_library(${name} MODULE ${sources})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ..)
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX .rso CXX_VISIBILITY_PRESET hidden)
    # The OS calls that the executable exports are declared, not inlined, in a module.
    target_compile_definitions(${name} PRIVATE TARROW_LOGIC_MODULE)
endfunction()
