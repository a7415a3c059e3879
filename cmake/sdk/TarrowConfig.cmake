# The engine as an installed package: find_package(Tarrow) gives
#   Tarrow::tarrow      the engine, to play a disc with
#   Tarrow::API         the headers that a logic module may include (src/API and the maths)
#   Tarrow::DiscWriter  the library with which a program writes packages and discs
# and the commands tarrow_logic_module and tarrow_disc.

include(CMakeFindDependencyMacro)
find_dependency(Threads)
include(${CMAKE_CURRENT_LIST_DIR}/TarrowLibraries.cmake)

get_filename_component(_tarrow_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

if(NOT TARGET Tarrow::tarrow)
    add_executable(Tarrow::tarrow IMPORTED)
    set_target_properties(Tarrow::tarrow PROPERTIES IMPORTED_LOCATION ${_tarrow_prefix}/bin/tarrow)

    add_library(Tarrow::API INTERFACE IMPORTED)
    set_target_properties(Tarrow::API PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${_tarrow_prefix}/include/tarrow
        INTERFACE_COMPILE_FEATURES cxx_std_20)

    add_library(Tarrow::Platform STATIC IMPORTED)
    set_target_properties(Tarrow::Platform PROPERTIES
        IMPORTED_LOCATION ${_tarrow_prefix}/lib/tarrow/libTarrowPlatform.a
        INTERFACE_LINK_LIBRARIES "Tarrow::API;Threads::Threads")

    add_library(Tarrow::BaseUtils STATIC IMPORTED)
    set_target_properties(Tarrow::BaseUtils PROPERTIES
        IMPORTED_LOCATION ${_tarrow_prefix}/lib/tarrow/libTarrowBaseUtils.a
        INTERFACE_LINK_LIBRARIES "Tarrow::Platform;${_tarrow_host_libraries}")

    # Stand-ins for what the engine exports, which tarrow_logic_module checks a module against.
    add_library(Tarrow::Exports SHARED IMPORTED)
    set_target_properties(Tarrow::Exports PROPERTIES
        IMPORTED_LOCATION ${_tarrow_prefix}/lib/tarrow/libTarrowExports.so)

    add_library(Tarrow::DiscWriter STATIC IMPORTED)
    set_target_properties(Tarrow::DiscWriter PROPERTIES
        IMPORTED_LOCATION ${_tarrow_prefix}/lib/tarrow/libTarrowDiscWriter.a
        INTERFACE_LINK_LIBRARIES Tarrow::BaseUtils)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/TarrowFunctions.cmake)
unset(_tarrow_prefix)
unset(_tarrow_host_libraries)
