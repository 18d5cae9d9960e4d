/* glibc applies packed relative relocations (DT_RELR) only to a module that needs its
 * GLIBC_ABI_DT_RELR version, and lld 14 does not add that need itself: a kept reference to the
 * symbol of that name does. */
extern const char GLIBC_ABI_DT_RELR[];
__attribute__((used, retain, section(".data.rel.ro.qv_relr_version")))
const char *const qv_relr_version = GLIBC_ABI_DT_RELR;
