/* A library that holds none of the entries of the one whose name it takes: a fresh process that
   finds it first sees that library's calls fail. */
int qv_entryless_library_marker = 1;
