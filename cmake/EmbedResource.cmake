# Turns a data file into a C++ source that registers it as a named raw-data resource
# (read through support/unitResources.h), so the executables carry it without a file beside them.
function(kestrix_embed_resource target name file)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/resource_${name}.cpp)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DINPUT=${file} -DOUTPUT=${output}
                -P ${PROJECT_SOURCE_DIR}/cmake/WriteResource.cmake
        DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/WriteResource.cmake
        COMMENT "Embedding resource ${name}"
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
endfunction()
