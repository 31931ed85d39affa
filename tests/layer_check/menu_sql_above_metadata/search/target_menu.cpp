#include "core/metadata/menu_store.h"

// A search may join menu_path from its own table, but never reads menu_path by SQL text itself.
const char *kSavedWithMenus = "SELECT saved.* FROM saved JOIN menu_path ON menu_path.id = saved.path_id";
const char *kTarget = "SELECT * FROM menu_path WHERE path_url = ?1";
