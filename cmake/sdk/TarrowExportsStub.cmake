# Run by the engine's build once the engine is linked: writes a shared library that defines, as
# empty stand-ins, exactly the symbols that the engine exports to logic modules. A module is
# linked against it once more after its own link, with no undefined symbol allowed, so that a call
# to anything else of the engine fails the build and not the start of the disc.
# Given: NM, ENGINE (the executable), COMPILER, OUTPUT (the library).

execute_process(COMMAND ${NM} -D --defined-only ${ENGINE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot list what ${ENGINE} exports: ${error}")
endif()

set(code ".text\n")
set(data ".data\n")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[0-9a-f]+ ([A-Za-z]) ([^@ ]+)")
        continue()
    endif()
    set(type ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    set(binding ".globl")
    if(type MATCHES "^[WVw]$")
        set(binding ".weak")
    endif()
    if(type MATCHES "^[TtWw]$")
        string(APPEND code "${binding} ${name}\n.type ${name},@function\n${name}: ret\n")
    else()
        string(APPEND data "${binding} ${name}\n.type ${name},@object\n.size ${name},8\n"
                           "${name}: .quad 0\n")
    endif()
endforeach()

get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${OUTPUT}.s "${code}${data}")
execute_process(COMMAND ${COMPILER} -shared -nostdlib -o ${OUTPUT} ${OUTPUT}.s
                        -Wl,-soname,libTarrowExports.so
                RESULT_VARIABLE result ERROR_VARIABLE error)
file(REMOVE ${OUTPUT}.s)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot make ${OUTPUT}: ${error}")
endif()
