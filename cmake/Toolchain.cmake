# Compiler and linker settings for every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

find_program(CCACHE ccache)
if(CCACHE)
    # Relative paths let several checkouts share one cache.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE})
endif()

find_program(MOLD mold)
if(MOLD)
    add_link_options(-fuse-ld=mold)
endif()

# No fused multiply-add: a run must give the same bits on every machine.
add_compile_options(-g1 -ffp-contract=off -fno-math-errno)
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
    add_compile_options(-Wshadow=local)
endif()
if(TARROW_WERROR)
    add_compile_options(-Werror)
endif()

if(TARROW_FUZZ)
    # Coverage for libFuzzer everywhere; only the fuzz targets link its driver.
    set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
    add_compile_options(-O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link ${sanitizers})
    add_link_options(${sanitizers})
    # The engine's assertions, and the standard library's on its containers, in every target.
    add_compile_definitions(TARROW_ASSERTS=1 _GLIBCXX_ASSERTIONS)
elseif(TARROW_COVERAGE)
    # No inlining, so that every call of a function counts as one.
    add_compile_options(-O0 --coverage)
    add_link_options(--coverage)
elseif(TARROW_SANITIZE)
    set(sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
    add_compile_options(-Og -fno-omit-frame-pointer ${sanitizers})
    add_link_options(${sanitizers})
    add_compile_definitions(TARROW_ASSERTS=1 _GLIBCXX_ASSERTIONS)
elseif(TARROW_THREAD_SANITIZE)
    add_compile_options(-O1 -fno-omit-frame-pointer -fsanitize=thread)
    add_link_options(-fsanitize=thread)
    add_compile_definitions(TARROW_ASSERTS=1)
else()
    add_compile_options(-O2)
endif()
