# Layering the build enforces. Headers are included by their path from the top of the tree
# ("core/text/utf8.h"), but no target sees the whole tree: each library exposes its own
# folder through an include root of its own (a directory of symbolic links under the build
# tree), and a target sees only the roots of the libraries it links. So core/ cannot include
# platform/, bridge/ cannot include a backend, and app/ reaches the backends only through
# the desktop entry; a wrong include is a build error.

# vantrel_expose(target FOLDER path [TOP_LEVEL_ONLY] [PRIVATE])
#   Exposes `path` (relative to the top of the tree) to `target` and, unless PRIVATE, to
#   whatever links it. TOP_LEVEL_ONLY exposes the folder's own headers but none of its
#   subfolders (the platform interfaces without the backends).
function(vantrel_expose target)
    cmake_parse_arguments(E "TOP_LEVEL_ONLY;PRIVATE" "FOLDER" "" ${ARGN})
    set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
    set(source ${PROJECT_SOURCE_DIR}/${E_FOLDER})
    set(link ${root}/${E_FOLDER})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(E_TOP_LEVEL_ONLY)
        file(MAKE_DIRECTORY ${link})
        file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*.h)
        foreach(h ${headers})
            file(CREATE_LINK ${source}/${h} ${link}/${h} SYMBOLIC)
        endforeach()
    elseif(NOT EXISTS ${link})
        file(CREATE_LINK ${source} ${link} SYMBOLIC)
    endif()
    if(E_PRIVATE)
        target_include_directories(${target} PRIVATE ${root})
    else()
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            target_include_directories(${target} INTERFACE ${root})
        else()
            target_include_directories(${target} PUBLIC ${root})
        endif()
    endif()
endfunction()
