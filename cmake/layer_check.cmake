# Checks that every area of the core includes only areas below it.
#
#   cmake -DCORE_DIR=<folder holding the area folders> -P cmake/layer_check.cmake
#
# Fails (exit code 1) and names each offending line when a file under CORE_DIR/<area>/ includes
# "core/<other>/..." where <other> is not below <area>, includes anything of the UI ("ui/...",
# a QtWidgets header), or when an area folder is not placed in the layers below.
#
# The layers, bottom up. Areas on one line share a layer and do not include each other; an area
# may include every area on the lines above its own.
set(PONTUM_LAYERS
  "foundation"
  "db"
  "metadata"
  "document"
  "session"
  "shell"
  "net"
  "connectors"
  "loader"
  "lov"
  "login rules"
  "record"
  "form"
  "search"
  "generation reports pos biztest admin"
  "menus"
  "dashboard")

if(NOT CORE_DIR)
  message(FATAL_ERROR "layer check: CORE_DIR is not set")
endif()
if(NOT IS_DIRECTORY "${CORE_DIR}")
  message(FATAL_ERROR "layer check: ${CORE_DIR} is not a folder")
endif()

# Level of every known area.
set(level 0)
set(known_areas "")
foreach(line IN LISTS PONTUM_LAYERS)
  string(REPLACE " " ";" areas_on_line "${line}")
  foreach(area IN LISTS areas_on_line)
    set(level_of_${area} ${level})
    list(APPEND known_areas ${area})
  endforeach()
  math(EXPR level "${level} + 1")
endforeach()

# Areas an area may include, for the messages.
function(allowed_below area out)
  set(result "")
  foreach(other IN LISTS known_areas)
    if(level_of_${other} LESS level_of_${area})
      list(APPEND result ${other})
    endif()
  endforeach()
  if(NOT result)
    set(result "nothing of the core")
  endif()
  string(REPLACE ";" ", " result "${result}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(problems "")
file(GLOB area_dirs LIST_DIRECTORIES true RELATIVE "${CORE_DIR}" "${CORE_DIR}/*")
foreach(area IN LISTS area_dirs)
  if(NOT IS_DIRECTORY "${CORE_DIR}/${area}")
    continue()
  endif()
  if(NOT DEFINED level_of_${area})
    list(APPEND problems "src/core/${area}/ is no known area: place it in the layers of cmake/layer_check.cmake")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${CORE_DIR}" "${CORE_DIR}/${area}/*.h" "${CORE_DIR}/${area}/*.cpp")
  list(SORT files)
  foreach(file IN LISTS files)
    file(STRINGS "${CORE_DIR}/${file}" include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS include_lines)
      if(line MATCHES "#[ \t]*include[ \t]*\"ui/")
        list(APPEND problems "src/core/${file}: the core never includes the UI: ${line}")
      elseif(line MATCHES "#[ \t]*include[ \t]*<(QtWidgets/|QWidget>|QApplication>)")
        list(APPEND problems "src/core/${file}: the core never includes a widget header: ${line}")
      elseif(line MATCHES "#[ \t]*include[ \t]*\"core/([^/\"]+)/")
        set(target_area "${CMAKE_MATCH_1}")
        if(target_area STREQUAL area)
          continue()
        endif()
        if(NOT DEFINED level_of_${target_area})
          list(APPEND problems "src/core/${file}: includes an unknown area: ${line}")
        elseif(NOT level_of_${target_area} LESS level_of_${area})
          allowed_below(${area} allowed)
          list(APPEND problems
            "src/core/${file}: ${area} may not include ${target_area} (${area} may include: ${allowed}): ${line}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(LENGTH problems count)
  string(REPLACE ";" "\n  " listed "${problems}")
  message("Includes that run up the layers (see docs/architecture.md):\n  ${listed}")
  message(FATAL_ERROR "layer check: ${count} include(s) break the layering")
endif()
