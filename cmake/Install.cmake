# What `cmake --install` puts under its prefix: the SDK with which a game outside this tree is made.
#   bin/tarrow                     the engine
#   include/tarrow/                the headers of the API, the maths, the disc writer and theirs
#   lib/tarrow/*.a                 the disc writer and the layers below it
#   lib/cmake/Tarrow/              find_package(Tarrow)

install(TARGETS tarrow RUNTIME DESTINATION bin)
install(FILES $<TARGET_FILE:TarrowDiscWriter> $<TARGET_FILE:TarrowBaseUtils>
              $<TARGET_FILE:TarrowPlatform>
        DESTINATION lib/tarrow)
install(FILES cmake/sdk/TarrowConfig.cmake cmake/sdk/TarrowFunctions.cmake
        DESTINATION lib/cmake/Tarrow)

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
