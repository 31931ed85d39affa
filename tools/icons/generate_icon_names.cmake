# Reads the package's SCSS codepoint map ("name": hex,) and writes the C++ definition of
# MaterialIcons::baseNames(): every icon name, sorted, without duplicates. Names that start with a
# digit ("10k", "3d_rotation") are left out: icon names are used as identifiers, which cannot
# start with a digit.
file(STRINGS "${INPUT}" lines REGEX "^[ \t]*\"[a-z0-9_]+\"[ \t]*:[ \t]*[0-9a-fA-F]+")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[ \t]*\"([a-z0-9_]+)\".*$" "\\1" name "${line}")
  if(name MATCHES "^[a-z]")
    list(APPEND names "${name}")
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(LENGTH names count)
if(count LESS 1000)
  message(FATAL_ERROR "Only ${count} icon names found in ${INPUT}: not the Material icon name table")
endif()

set(body "")
foreach(name IN LISTS names)
  string(APPEND body "    \"${name}\",\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.\n"
  "#include \"core/lov/material_icons.h\"\n\n#include <iterator>\n\n"
  "namespace MaterialIcons {\n\n"
  "const QStringList &baseNames()\n{\n"
  "    static const char *const names[] = {\n${body}    };\n"
  "    static const QStringList list = [] {\n"
  "        QStringList all;\n"
  "        all.reserve(std::size(names));\n"
  "        for (const char *name : names)\n"
  "            all.append(QLatin1String(name));\n"
  "        return all;\n"
  "    }();\n"
  "    return list;\n}\n\n"
  "} // namespace MaterialIcons\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
