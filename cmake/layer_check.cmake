# Checks that every area of the core, or of the UI, includes only areas below it.
#
#   cmake -DCORE_DIR=<folder holding the core's area folders> -P cmake/layer_check.cmake
#   cmake -DUI_DIR=<folder holding the UI's area folders> -P cmake/layer_check.cmake
#
# Fails (exit code 1) and names each offending line when a file under <dir>/<area>/ includes an
# area of its own side ("core/<other>/..." or "ui/<other>/...") that is not below <area>, or when an
# area folder is not placed in the layers below. The core never includes anything of the UI ("ui/...",
# a QtWidgets header); the UI never includes the database area ("core/db/..."): screens reach the
# database through the core's services. Above the metadata area no file of the core holds SQL
# text that reads or deletes from menu_path ("FROM menu_path"): menu paths are asked for with a
# MenuPathQuery through MenuPathRepository, whose statements bind every value.
#
# The layers, bottom up. Areas on one line share a layer and do not include each other; an area
# may include every area on the lines above its own.
set(PONTUM_CORE_LAYERS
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
  "record"
  "login rules"
  "form"
  "search"
  "device"
  "generation reports pos biztest admin"
  "menus"
  "dashboard")
set(PONTUM_UI_LAYERS
  "kit"
  "fields navigation"
  "shell"
  "charts"
  "form search dashboard login admin"
  "biztest pos lists"
  "app")

if(CORE_DIR AND UI_DIR)
  message(FATAL_ERROR "layer check: set CORE_DIR or UI_DIR, not both")
elseif(UI_DIR)
  set(side "ui")
  set(CHECKED_DIR "${UI_DIR}")
  set(PONTUM_LAYERS ${PONTUM_UI_LAYERS})
elseif(CORE_DIR)
  set(side "core")
  set(CHECKED_DIR "${CORE_DIR}")
  set(PONTUM_LAYERS ${PONTUM_CORE_LAYERS})
else()
  message(FATAL_ERROR "layer check: neither CORE_DIR nor UI_DIR is set")
endif()
if(NOT IS_DIRECTORY "${CHECKED_DIR}")
  message(FATAL_ERROR "layer check: ${CHECKED_DIR} is not a folder")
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
    set(result "nothing of the ${side}")
  endif()
  string(REPLACE ";" ", " result "${result}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(problems "")
file(GLOB area_dirs LIST_DIRECTORIES true RELATIVE "${CHECKED_DIR}" "${CHECKED_DIR}/*")
foreach(area IN LISTS area_dirs)
  if(NOT IS_DIRECTORY "${CHECKED_DIR}/${area}")
    continue()
  endif()
  if(NOT DEFINED level_of_${area})
    list(APPEND problems "src/${side}/${area}/ is no known area: place it in the layers of cmake/layer_check.cmake")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${CHECKED_DIR}" "${CHECKED_DIR}/${area}/*.h" "${CHECKED_DIR}/${area}/*.cpp")
  list(SORT files)
  foreach(file IN LISTS files)
    if(side STREQUAL "core" AND level_of_${area} GREATER level_of_metadata)
      file(STRINGS "${CHECKED_DIR}/${file}" menu_sql_lines REGEX "FROM[ \t]+menu_path([^_A-Za-z0-9]|$)")
      foreach(line IN LISTS menu_sql_lines)
        string(REPLACE "\\;" "," line "${line}")
        string(REPLACE ";" "," line "${line}")
        string(REGEX REPLACE "[ \t,]+$" "" line "${line}")
        string(STRIP "${line}" line)
        list(APPEND problems
          "src/core/${file}: SQL text on menu_path above the metadata area, ask MenuPathRepository::find with a MenuPathQuery: ${line}")
      endforeach()
    endif()
    file(STRINGS "${CHECKED_DIR}/${file}" include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS include_lines)
      if(side STREQUAL "core" AND line MATCHES "#[ \t]*include[ \t]*\"ui/")
        list(APPEND problems "src/core/${file}: the core never includes the UI: ${line}")
      elseif(side STREQUAL "core" AND line MATCHES "#[ \t]*include[ \t]*<(QtWidgets/|QWidget>|QApplication>)")
        list(APPEND problems "src/core/${file}: the core never includes a widget header: ${line}")
      elseif(side STREQUAL "ui" AND line MATCHES "#[ \t]*include[ \t]*\"core/db/")
        list(APPEND problems "src/ui/${file}: the UI never includes the database area, ask a service of the core: ${line}")
      elseif(line MATCHES "#[ \t]*include[ \t]*\"${side}/([^/\"]+)/")
        set(target_area "${CMAKE_MATCH_1}")
        if(target_area STREQUAL area)
          continue()
        endif()
        if(NOT DEFINED level_of_${target_area})
          list(APPEND problems "src/${side}/${file}: includes an unknown area: ${line}")
        elseif(NOT level_of_${target_area} LESS level_of_${area})
          allowed_below(${area} allowed)
          list(APPEND problems
            "src/${side}/${file}: ${area} may not include ${target_area} (${area} may include: ${allowed}): ${line}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(LENGTH problems count)
  string(REPLACE ";" "\n  " listed "${problems}")
  message("Lines that break the layering (see docs/architecture.md):\n  ${listed}")
  message(FATAL_ERROR "layer check: ${count} line(s) break the layering")
endif()
