# What `cmake --install` puts under its prefix: the SDK with which a game outside this tree is made.
#   bin/tarrow                     the engine
#   include/tarrow/                the headers of the API, the maths, the disc writer and theirs
#   lib/tarrow/*.a                 the disc writer and the layers below it
#   lib/tarrow/libTarrowExports.so what the engine exports to logic modules, to check them against
#   lib/cmake/Tarrow/              find_package(Tarrow)
#   share/doc/tarrow/              how to write a logic module, the pages and formats it links to,
#                                  and example/, a game to start from

install(TARGETS tarrow RUNTIME DESTINATION bin)
# The pages keep their places relative to each other, so that their links hold.
install(FILES docs/logic-modules.md docs/architecture.md docs/conventions.md
              docs/example-counter.png docs/example-crate-held.png docs/example-crate-landed.png
        DESTINATION share/doc/tarrow)
install(DIRECTORY docs/formats docs/example DESTINATION share/doc/tarrow)
install(FILES $<TARGET_FILE:TarrowDiscWriter> $<TARGET_FILE:TarrowBaseUtils>
              $<TARGET_FILE:TarrowPlatform> ${PROJECT_BINARY_DIR}/lib/libTarrowExports.so
        DESTINATION lib/tarrow)
install(FILES cmake/sdk/TarrowConfig.cmake cmake/sdk/TarrowFunctions.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/TarrowLibraries.cmake
        DESTINATION lib/cmake/Tarrow)

# The host libraries that the disc writer's archives need, as the files that this build found, for
# the package to link a game's disc builder with.
set(host_libraries "")
foreach(target TarrowDiscWriter TarrowBaseUtils)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    foreach(library IN LISTS libraries)
        if(NOT TARGET ${library} OR library MATCHES "^Tarrow" OR library STREQUAL "Threads::Threads")
            continue()
        endif()
        get_target_property(type ${library} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(files ${library} INTERFACE_LINK_LIBRARIES)
        else()
            get_target_property(files ${library} IMPORTED_LOCATION)
            if(NOT files)
                get_target_property(files ${library} IMPORTED_LOCATION_RELEASE)
            endif()
        endif()
        if(files)
            list(APPEND host_libraries ${files})
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES host_libraries)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/TarrowLibraries.cmake
     "# Written by the engine's build: what the disc writer links with on this system.\n"
     "set(_tarrow_host_libraries \"${host_libraries}\")\n")

# The layers below the engine come whole; of the engine, only the few headers of types and
# constants that the API and the disc writer share with it, found by the compiler.
foreach(folder API BaseUtils Platform DiscWriter)
    install(DIRECTORY src/${folder} DESTINATION include/tarrow FILES_MATCHING PATTERN "*.h")
endforeach()
install(CODE "
    set(compiler \"${CMAKE_CXX_COMPILER}\")
    set(source \"${PROJECT_SOURCE_DIR}/src\")
    set(destination \"\${CMAKE_INSTALL_PREFIX}/include/tarrow\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/InstallEngineHeaders.cmake\")
")
