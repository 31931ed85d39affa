# Project-wide compile settings for our own targets (not for third-party C sources).
add_library(pontum_options INTERFACE)
# A switch over our own enums has no default, so a value without a case fails the build.
target_compile_options(pontum_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers -Werror=switch)
target_compile_definitions(pontum_options INTERFACE
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_CAST_TO_ASCII
  QT_NO_FOREACH
  QT_NO_KEYWORDS)
