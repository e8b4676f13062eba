# cmake -DROOT=<source dir> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
# Fails when a file includes a header of a layer it does not stand on (see layers.cmake), and
# fails closed: a source file in a folder no layer lists, or an include of a project file that no
# layer owns, is an error too, so a new folder cannot slip past the check.
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# Source trees that are not layers of the program: they may include any layer.
set(outside_layers tests bench fuzz)

set(folders "")
foreach(layer ${KV_LAYERS})
  string(REPLACE "|" ";" f "${layer}")
  list(GET f 0 folder)
  list(APPEND folders ${folder})
endforeach()

# The layer that owns a path relative to ROOT ("data/engine/x.h" -> data/engine), or "" when the
# file's folder is no layer. A layer owns only the files directly in its folder.
function(owner_of path out)
  get_filename_component(dir "${path}" DIRECTORY)
  if(dir IN_LIST folders)
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Every C++ source under ROOT outside .git, build trees (a folder holding CMakeCache.txt) and the
# trees above.
set(sources "")
file(GLOB tops LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
foreach(top ${tops})
  if(NOT IS_DIRECTORY ${ROOT}/${top} OR top MATCHES "^\\." OR top IN_LIST outside_layers
     OR EXISTS ${ROOT}/${top}/CMakeCache.txt)
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${top}/*.h ${ROOT}/${top}/*.cpp ${ROOT}/${top}/*.hpp
       ${ROOT}/${top}/*.cc ${ROOT}/${top}/*.c)
  list(APPEND sources ${found})
endforeach()
file(GLOB top_sources RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cpp ${ROOT}/*.cc ${ROOT}/*.c)
list(APPEND sources ${top_sources})

# What each layer may include, and whether it may include Qt.
foreach(layer ${KV_LAYERS})
  string(REPLACE "|" ";" f "${layer}")
  list(GET f 0 folder)
  list(GET f 1 allowed)
  list(GET f 2 qt)
  string(REPLACE "," ";" allowed "${allowed}")
  set(allowed_${folder} ${allowed})
  set(qt_${folder} ${qt})
endforeach()

set(errors "")
list(SORT sources)
foreach(src ${sources})
  owner_of("${src}" layer)
  if(NOT layer)
    get_filename_component(dir "${src}" DIRECTORY)
    list(APPEND errors "${src}: the folder '${dir}' is no layer of cmake/layers.cmake")
    continue()
  endif()
  file(STRINGS ${ROOT}/${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*<Q" AND NOT qt_${layer})
      list(APPEND errors "${src}: ${line} (this layer is widget-free)")
    elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(inc ${CMAKE_MATCH_1})
      # Includes relative to the including file's own folder are its own layer's.
      if(NOT inc MATCHES "/")
        continue()
      endif()
      owner_of("${inc}" owner)
      if(owner)
        if(NOT owner IN_LIST allowed_${layer})
          list(APPEND errors "${src}: ${line} (${layer} does not stand on ${owner})")
        endif()
      elseif(EXISTS ${ROOT}/${inc})
        list(APPEND errors "${src}: ${line} (no layer of cmake/layers.cmake owns it)")
      else()
        # A project path that does not exist yet still names a folder: refuse folders that
        # are the project's but not layers.
        string(REGEX MATCH "^[^/]+" head "${inc}")
        if(IS_DIRECTORY ${ROOT}/${head} AND NOT head IN_LIST outside_layers)
          list(APPEND errors "${src}: ${line} (no layer of cmake/layers.cmake owns it)")
        endif()
      endif()
    endif()
  endforeach()
endforeach()
if(errors)
  list(JOIN errors "\n" text)
  message(FATAL_ERROR "Includes against the layers:\n${text}")
endif()
