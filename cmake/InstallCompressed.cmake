# Installs a file compressed with gzip, as man and Debian expect of manual pages and
# changelogs, into folder (under the prefix unless absolute) as NAME.gz. The compression
# happens at install time, so installing needs nothing built beyond the programs; -n keeps the
# name and time out of the archive, so a package is the same whenever it is made.
function(kestrix_install_compressed source folder)
    get_filename_component(name ${source} NAME)
    install(CODE "
        set(folder \"${folder}\")
        if(NOT IS_ABSOLUTE \"\${folder}\")
            set(folder \"\${CMAKE_INSTALL_PREFIX}/\${folder}\")
        endif()
        set(target \"\${folder}/${name}.gz\")
        message(STATUS \"Installing: \$ENV{DESTDIR}\${target}\")
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${folder}\")
        execute_process(COMMAND gzip -9 -n -c \"${source}\"
            OUTPUT_FILE \"\$ENV{DESTDIR}\${target}\" RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR \"Cannot compress ${source}\")
        endif()
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${target}\")
    ")
endfunction()

# A manual page goes to MANDIR/man<section>, the section taken from its name (kestrix.1).
function(kestrix_install_man_page page)
    get_filename_component(name ${page} NAME)
    string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${name})
    kestrix_install_compressed(${page} ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
