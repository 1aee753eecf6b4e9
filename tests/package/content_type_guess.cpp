/* Prints the content types that GIO guesses for each folder tree given, one
   line per tree: the types separated by spaces, the line empty for none. */
#include <gio/gio.h>
#include <cstdio>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    GFile* root = g_file_new_for_path(argv[i]);
    gchar** types = g_content_type_guess_for_tree(root);
    for (gchar** type = types; *type; ++type) std::printf(type == types ? "%s" : " %s", *type);
    std::printf("\n");
    g_strfreev(types);
    g_object_unref(root);
  }
  return 0;
}
