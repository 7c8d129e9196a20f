# Read by cpack for every package it makes. Only the source package's configuration packs the
# source folder itself (and asks the RPM generator for sources): that one is refused.
if(CPACK_RPM_PACKAGE_SOURCES)
    message(FATAL_ERROR "Make the source release with scripts/dist.sh DIR: it takes only the "
        "repository's tracked files, where this would pack build folders and settings too.")
endif()
