# Runs the heap benchmarks with JSON on standard output and in a file, and reads both back.

function(check_document json where)
    string(JSON count ERROR_VARIABLE error LENGTH "${json}" benchmarks)
    if(error)
        message(FATAL_ERROR "${where} is not one JSON document with benchmarks: ${error}\n${json}")
    endif()
    if(count LESS 2)
        message(FATAL_ERROR "${where} holds ${count} benchmarks, not the two heap benchmarks")
    endif()
    string(JSON executable GET "${json}" context executable)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        foreach(field name iterations real_time cpu_time time_unit)
            string(JSON value ERROR_VARIABLE error GET "${json}" benchmarks ${i} ${field})
            if(error)
                message(FATAL_ERROR "${where}: benchmark ${i} has no ${field}")
            endif()
        endforeach()
        string(JSON name GET "${json}" benchmarks ${i} name)
        if(NOT name MATCHES "^Heap/")
            message(FATAL_ERROR "${where}: benchmark ${i} is ${name}")
        endif()
    endforeach()
endfunction()

file(REMOVE "${OUT}")
execute_process(
    COMMAND "${BENCH}" --benchmark_filter=Heap --benchmark_format=json --benchmark_min_time=0
            --benchmark_out=${OUT}
    OUTPUT_VARIABLE printed RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "tarrow-bench ended with ${result}")
endif()
check_document("${printed}" "standard output")
file(READ "${OUT}" written)
check_document("${written}" "${OUT}")

# A listing names the benchmarks, one a line, as one process would, and measures nothing.
execute_process(
    COMMAND "${BENCH}" --benchmark_filter=Heap --benchmark_list_tests
    OUTPUT_VARIABLE listed RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT listed STREQUAL "Heap/Churn\nHeap/ChurnMalloc\n")
    message(FATAL_ERROR "tarrow-bench --benchmark_list_tests ended with ${result} and printed\n${listed}")
endif()

# A CSV file written across the children has one heading, after the context, and a row for each.
file(REMOVE "${OUT}.csv")
execute_process(
    COMMAND "${BENCH}" --benchmark_filter=Heap --benchmark_min_time=0 --benchmark_out=${OUT}.csv
            --benchmark_out_format=csv
    OUTPUT_QUIET RESULT_VARIABLE result)
file(STRINGS "${OUT}.csv" headings REGEX "^name,")
file(STRINGS "${OUT}.csv" rows REGEX "^\"Heap/")
list(LENGTH headings heading_count)
list(LENGTH rows row_count)
if(NOT result EQUAL 0 OR NOT heading_count EQUAL 1 OR NOT row_count EQUAL 2)
    file(READ "${OUT}.csv" written)
    message(FATAL_ERROR "tarrow-bench ended with ${result} and wrote ${heading_count} headings "
                        "and ${row_count} rows of heap benchmarks:\n${written}")
endif()
