// The metadata area owns the statements on menu_path.
const char *kMenuPaths = "SELECT * FROM menu_path WHERE path_code = ?1";
