# Builds the lists the program carries when the program is built: a small generator program,
# made from the lists' own sources, turns a list into a C++ source of read-only arrays that
# target compiles in, so that no process builds them at start-up. kind: word-index (defining
# SharedWordIndex) or common-passwords (defining SharedCommonPasswordList).
function(kestrix_embed_tables target kind list)
    if(NOT TARGET tableGenerator)
        add_executable(tableGenerator
            ${PROJECT_SOURCE_DIR}/cmake/tableGenerator.cpp
            ${PROJECT_SOURCE_DIR}/engine/unitCommonPasswordList.cpp
            ${PROJECT_SOURCE_DIR}/engine/unitWordIndex.cpp)
        target_include_directories(tableGenerator PRIVATE ${PROJECT_SOURCE_DIR})
    endif()
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${kind}-tables.cpp)
    add_custom_command(
        OUTPUT ${output}
        COMMAND tableGenerator ${kind} ${list} ${output}
        DEPENDS tableGenerator ${list}
        COMMENT "Building the ${kind} tables"
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
endfunction()
