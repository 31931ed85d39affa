# Project-wide compile settings for our own targets (not for third-party C sources).
add_library(pontum_options INTERFACE)
# Every warning of our own code fails the build, so none piles up unseen; a switch over our own
# enums has no default, so a value without a case is one of them.
target_compile_options(pontum_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers -Werror)
target_compile_definitions(pontum_options INTERFACE
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_CAST_TO_ASCII
  QT_NO_FOREACH
  QT_NO_KEYWORDS)
