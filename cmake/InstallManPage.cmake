# Installs a manual page compressed, as man and Debian expect, to MANDIR/man<section>. The
# compression happens at install time, so installing needs nothing built beyond the programs;
# -n keeps the name and time out of the archive, so a package is the same whenever it is made.
function(kestrix_install_man_page page)
    get_filename_component(name ${page} NAME)
    string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${name})
    set(folder ${CMAKE_INSTALL_MANDIR}/man${section})
    install(CODE "
        set(folder \"${folder}\")
        if(NOT IS_ABSOLUTE \"\${folder}\")
            set(folder \"\${CMAKE_INSTALL_PREFIX}/\${folder}\")
        endif()
        set(target \"\${folder}/${name}.gz\")
        message(STATUS \"Installing: \$ENV{DESTDIR}\${target}\")
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${folder}\")
        execute_process(COMMAND gzip -9 -n -c \"${page}\"
            OUTPUT_FILE \"\$ENV{DESTDIR}\${target}\" RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR \"Cannot compress ${page}\")
        endif()
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${target}\")
    ")
endfunction()
