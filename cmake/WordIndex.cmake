# Builds the word index when the program is built: a small generator program, made from the
# index's own source, turns the word list into a C++ source of read-only arrays (defining
# SharedWordIndex) that target compiles in, so that no process builds the index at start-up.
function(kestrix_generate_word_index target list)
    add_executable(wordIndexGenerator
        ${PROJECT_SOURCE_DIR}/cmake/wordIndexGenerator.cpp
        ${PROJECT_SOURCE_DIR}/engine/unitWordIndex.cpp)
    target_include_directories(wordIndexGenerator PRIVATE ${PROJECT_SOURCE_DIR})
    set(output ${CMAKE_CURRENT_BINARY_DIR}/wordIndexTables.cpp)
    add_custom_command(
        OUTPUT ${output}
        COMMAND wordIndexGenerator ${list} ${output}
        DEPENDS wordIndexGenerator ${list}
        COMMENT "Building the word index"
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
endfunction()
