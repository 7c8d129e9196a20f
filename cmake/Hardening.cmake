# What a distribution expects of the programs it ships: the hardening flags Debian builds its own
# packages with, the packager's flags honoured, and nothing in the programs that depends on the
# folder or the moment they were built in.

# CMake takes CFLAGS, CXXFLAGS and LDFLAGS from the environment of the first configure, but not
# CPPFLAGS, where dpkg-buildflags puts -D_FORTIFY_SOURCE; kept the same way, from the first
# configure on.
set(KESTRIX_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING
    "Preprocessor flags for every compile (CPPFLAGS at the first configure)")
separate_arguments(kestrix_cppflags UNIX_COMMAND "${KESTRIX_CPPFLAGS}")
add_compile_options(${kestrix_cppflags})

option(KESTRIX_HARDEN "Build with stack protection, fortified functions and immediate binding" ON)
# The sanitizers do their own checking, and fortified functions would hide faults from them.
if(KESTRIX_HARDEN AND NOT KESTRIX_SANITIZE AND NOT KESTRIX_BUILD_FUZZ)
    add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection)
    # Fortified functions need the optimiser, and a level the packager chose stays theirs.
    if(NOT "${CMAKE_CXX_FLAGS} ${KESTRIX_CPPFLAGS}" MATCHES "_FORTIFY_SOURCE")
        add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
    endif()
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# Source and build folders stand as "." and "build" in the programs' debug information and in
# any file name they carry, so that the same sources give the same bytes wherever they are built.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)

# The linker collects every object's compiler version into .comment, the C runtime's included:
# only removing the section from the linked program takes it all away.
function(kestrix_strip_comment target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()
