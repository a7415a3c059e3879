# The two commands with which a game's CMakeLists.txt builds its logic module and its disc. The
# installed package brings them, and the engine's own build uses them for its example.

# tarrow_logic_module(NAME SOURCE...): a logic module of these sources. It links with nothing: all
# that it does not hold itself comes from the executable that loads it, which exports the API
# tables, BaseObject, new and delete, and a few OS calls. Once linked, it is linked again against
# a list of just those, so that a call of anything else of the engine fails the build, naming it.
function(tarrow_logic_module name)
    add_library(${name} MODULE ${ARGN})
    target_link_libraries(${name} PRIVATE Tarrow::API)
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX .rso CXX_VISIBILITY_PRESET hidden)
    # The OS calls that the executable exports are declared, not inlined, in a module.
    target_compile_definitions(${name} PRIVATE TARROW_LOGIC_MODULE)
    if(TARGET tarrow-exports)
        add_dependencies(${name} tarrow-exports)
    endif()
    get_target_property(exports Tarrow::Exports IMPORTED_LOCATION)
    # A program is linked, not a library, since only then does the linker report what a library
    # that it links leaves undefined. It has no start: it is never run.
    add_custom_command(
        TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_CXX_COMPILER} -o $<TARGET_FILE:${name}>.check -nostartfiles -Wl,--entry=0
                -Wl,--no-as-needed $<TARGET_FILE:${name}> ${exports}
        COMMAND ${CMAKE_COMMAND} -E remove $<TARGET_FILE:${name}>.check
        COMMENT "Checking that ${name} calls only what the engine exports")
endfunction()

# tarrow_disc(NAME BUILDER program LOGIC module): runs the disc-building program with the disc's
# folder, ${CMAKE_CURRENT_BINARY_DIR}/NAME, whenever it or the module changes, and puts the module
# on the disc where the engine looks for it, as Data/gamelogic.rso. The target NAME builds it.
function(tarrow_disc name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "BUILDER;LOGIC" "")
    if(NOT arg_BUILDER)
        message(FATAL_ERROR "tarrow_disc(${name}) needs BUILDER, the program that writes the disc")
    endif()
    set(disc ${CMAKE_CURRENT_BINARY_DIR}/${name})
    set(commands COMMAND ${arg_BUILDER} ${disc})
    if(arg_LOGIC)
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${arg_LOGIC}>
             ${disc}/Data/gamelogic.rso)
    endif()
    add_custom_command(
        OUTPUT ${disc}/Data/Main.pak
        ${commands}
        DEPENDS ${arg_BUILDER} ${arg_LOGIC}
        COMMENT "Writing the disc ${name}")
    add_custom_target(${name} ALL DEPENDS ${disc}/Data/Main.pak)
    set_target_properties(${name} PROPERTIES TARROW_DISC_DIR ${disc})
endfunction()
