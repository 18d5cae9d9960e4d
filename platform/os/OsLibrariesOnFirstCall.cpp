// The calls into the system libraries that loading and rendering never make (the editor's X11,
// Xcursor, FreeType and libpng, the Ogg Vorbis decoder of samples, minizip's reader of unusual
// zip files), taken from the libraries at the first call into each rather than linked: a module
// that only renders never maps them, nor the libraries behind them (xcb, Xau, Xdmcp, Xrender,
// Xfixes, brotli, bz2, vorbis, ogg). Their first calls run on the editor's and loaders' threads.
//
// Each entry point below is a jump through its slot. A slot starts at a resolver that opens the
// entry's library, fills every slot of that library and goes on to the call with the caller's
// registers as they were, so the calls keep their declared types, variadic ones too. A library
// that cannot be opened or lacks an entry is named on stderr once, and each of its calls then
// returns zero: no display, no font library, no PNG reader, no Ogg or zip reader, which their
// callers handle.

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

enum Library { kX11, kXcursor, kFreeType, kPng, kVorbisFile, kMinizip, kNumLibraries };

constexpr const char* kLibraryFiles[kNumLibraries] = {"libX11.so.6",      "libXcursor.so.1",    "libfreetype.so.6",
                                                      "libpng16.so.16",   "libvorbisfile.so.3", "libminizip.so.1"};

}  // namespace

// Every call the program makes into those libraries; a call missing here fails its link.
#define QV_FIRST_CALL_LIBRARY_ENTRIES(E) \
    E(kX11, XAllocSizeHints) E(kX11, XChangeProperty) E(kX11, XCheckTypedWindowEvent) E(kX11, XClearArea) \
    E(kX11, XCloseDisplay) E(kX11, XCloseIM) E(kX11, XConvertSelection) E(kX11, XCreateColormap) \
    E(kX11, XCreateFontCursor) E(kX11, XCreateFontSet) E(kX11, XCreateGC) E(kX11, XCreateIC) \
    E(kX11, XCreateImage) E(kX11, XCreateSimpleWindow) E(kX11, XCreateWindow) E(kX11, XDefineCursor) \
    E(kX11, XDeleteProperty) E(kX11, XDestroyIC) E(kX11, XDestroyImage) E(kX11, XDestroyWindow) \
    E(kX11, XEventsQueued) E(kX11, XExtendedMaxRequestSize) E(kX11, XFilterEvent) E(kX11, XFlush) \
    E(kX11, XFree) E(kX11, XFreeColormap) E(kX11, XFreeCursor) E(kX11, XFreeFontSet) E(kX11, XFreeGC) \
    E(kX11, XFreeStringList) E(kX11, XGetICValues) E(kX11, XGetIMValues) E(kX11, XGetImage) \
    E(kX11, XGetInputFocus) E(kX11, XGetPixel) E(kX11, XGetPointerMapping) E(kX11, XGetSelectionOwner) \
    E(kX11, XGetTransientForHint) E(kX11, XGetVisualInfo) E(kX11, XGetWindowAttributes) \
    E(kX11, XGetWindowProperty) E(kX11, XGrabKeyboard) E(kX11, XGrabPointer) E(kX11, XInitThreads) \
    E(kX11, XInternAtom) E(kX11, XInternAtoms) E(kX11, XKeysymToKeycode) E(kX11, XLookupKeysym) \
    E(kX11, XLookupString) E(kX11, XMapRaised) E(kX11, XMapWindow) E(kX11, XMaxRequestSize) \
    E(kX11, XMoveWindow) E(kX11, XNextEvent) E(kX11, XOpenDisplay) E(kX11, XOpenIM) E(kX11, XPending) \
    E(kX11, XPutImage) E(kX11, XQueryPointer) E(kX11, XQueryTree) E(kX11, XRaiseWindow) \
    E(kX11, XRefreshKeyboardMapping) E(kX11, XResizeWindow) E(kX11, XSelectInput) E(kX11, XSendEvent) \
    E(kX11, XSetErrorHandler) E(kX11, XSetICFocus) E(kX11, XSetICValues) E(kX11, XSetInputFocus) \
    E(kX11, XSetLocaleModifiers) E(kX11, XSetSelectionOwner) E(kX11, XSetTransientForHint) \
    E(kX11, XSetWMNormalHints) E(kX11, XSetWMProtocols) E(kX11, XStoreName) E(kX11, XSync) \
    E(kX11, XTranslateCoordinates) E(kX11, XUngrabKeyboard) E(kX11, XUngrabPointer) E(kX11, XUnsetICFocus) \
    E(kX11, XVaCreateNestedList) E(kX11, Xutf8LookupString) E(kX11, Xutf8ResetIC) \
    E(kXcursor, XcursorImageCreate) E(kXcursor, XcursorImageDestroy) E(kXcursor, XcursorImageLoadCursor) \
    E(kFreeType, FT_Done_Face) E(kFreeType, FT_Done_FreeType) E(kFreeType, FT_Get_Char_Index) \
    E(kFreeType, FT_Init_FreeType) E(kFreeType, FT_Load_Glyph) E(kFreeType, FT_New_Memory_Face) \
    E(kFreeType, FT_Outline_Decompose) E(kFreeType, FT_Render_Glyph) E(kFreeType, FT_Set_Char_Size) \
    E(kPng, png_create_info_struct) E(kPng, png_create_read_struct) E(kPng, png_destroy_read_struct) \
    E(kPng, png_error) E(kPng, png_get_IHDR) E(kPng, png_get_io_ptr) E(kPng, png_get_rowbytes) \
    E(kPng, png_get_valid) E(kPng, png_longjmp) E(kPng, png_read_end) E(kPng, png_read_info) \
    E(kPng, png_read_rows) E(kPng, png_read_update_info) E(kPng, png_set_filler) \
    E(kPng, png_set_gray_to_rgb) E(kPng, png_set_interlace_handling) E(kPng, png_set_longjmp_fn) \
    E(kPng, png_set_palette_to_rgb) E(kPng, png_set_read_fn) E(kPng, png_set_strip_16) \
    E(kPng, png_set_swap) E(kPng, png_set_tRNS_to_alpha) E(kPng, png_set_user_limits) \
    E(kVorbisFile, ov_clear) E(kVorbisFile, ov_info) E(kVorbisFile, ov_open_callbacks) \
    E(kVorbisFile, ov_read) \
    E(kMinizip, unzClose) E(kMinizip, unzCloseCurrentFile) E(kMinizip, unzGetCurrentFileInfo64) \
    E(kMinizip, unzGetCurrentFileZStreamPos64) E(kMinizip, unzGoToFirstFile) E(kMinizip, unzGoToNextFile) \
    E(kMinizip, unzOpen2_64) E(kMinizip, unzOpenCurrentFile2)

// An entry, its resolver and its slot. The resolver hands the slot's address to the common part.
#define QV_FIRST_CALL_ENTRY_CODE(library, name)                                                          \
    asm(".pushsection .text.qv_first_call_entry." #name ",\"ax\",@progbits\n"                            \
        ".globl " #name "\n.hidden " #name "\n.type " #name ",@function\n" #name ":\n"                   \
        "\tendbr64\n\tjmp *qv_first_call_slot_" #name "(%rip)\n"                                         \
        "qv_first_call_resolve_" #name ":\n\tendbr64\n"                                                  \
        "\tleaq qv_first_call_slot_" #name "(%rip), %r11\n\tjmp qv_first_call_resolve_common\n"          \
        ".size " #name ", .-" #name "\n.popsection\n"                                                    \
        ".pushsection .data.qv_first_call_slot." #name ",\"aw\",@progbits\n.balign 8\n"                  \
        ".globl qv_first_call_slot_" #name "\n.hidden qv_first_call_slot_" #name "\n"                    \
        "qv_first_call_slot_" #name ":\n\t.quad qv_first_call_resolve_" #name "\n.popsection\n");
QV_FIRST_CALL_LIBRARY_ENTRIES(QV_FIRST_CALL_ENTRY_CODE)

// Keeps the argument registers (and %al, the vector count of a variadic call) across the lookup,
// then jumps to what it returned with the caller's stack untouched.
asm(".text\n"
    ".type qv_first_call_resolve_common,@function\n"
    "qv_first_call_resolve_common:\n"
    "\tpushq %rbp\n\tmovq %rsp, %rbp\n"
    "\tpushq %rdi\n\tpushq %rsi\n\tpushq %rdx\n\tpushq %rcx\n\tpushq %r8\n\tpushq %r9\n\tpushq %rax\n"
    "\tsubq $136, %rsp\n"
    "\tmovdqu %xmm0, 0(%rsp)\n\tmovdqu %xmm1, 16(%rsp)\n\tmovdqu %xmm2, 32(%rsp)\n"
    "\tmovdqu %xmm3, 48(%rsp)\n\tmovdqu %xmm4, 64(%rsp)\n\tmovdqu %xmm5, 80(%rsp)\n"
    "\tmovdqu %xmm6, 96(%rsp)\n\tmovdqu %xmm7, 112(%rsp)\n"
    "\tmovq %r11, %rdi\n\tcall qv_first_call_resolve\n\tmovq %rax, %r11\n"
    "\tmovdqu 0(%rsp), %xmm0\n\tmovdqu 16(%rsp), %xmm1\n\tmovdqu 32(%rsp), %xmm2\n"
    "\tmovdqu 48(%rsp), %xmm3\n\tmovdqu 64(%rsp), %xmm4\n\tmovdqu 80(%rsp), %xmm5\n"
    "\tmovdqu 96(%rsp), %xmm6\n\tmovdqu 112(%rsp), %xmm7\n"
    "\taddq $136, %rsp\n"
    "\tpopq %rax\n\tpopq %r9\n\tpopq %r8\n\tpopq %rcx\n\tpopq %rdx\n\tpopq %rsi\n\tpopq %rdi\n"
    "\tpopq %rbp\n\tjmp *%r11\n"
    ".size qv_first_call_resolve_common, .-qv_first_call_resolve_common\n"
    // What every call of a library that did not open runs.
    ".type qv_first_call_unavailable,@function\n"
    "qv_first_call_unavailable:\n\tendbr64\n\txorl %eax, %eax\n\txorl %edx, %edx\n\tpxor %xmm0, %xmm0\n\tret\n"
    ".size qv_first_call_unavailable, .-qv_first_call_unavailable\n");

#define QV_FIRST_CALL_SLOT_DECLARATION(library, name) \
    extern "C" __attribute__((visibility("hidden"))) void* qv_first_call_slot_##name;
QV_FIRST_CALL_LIBRARY_ENTRIES(QV_FIRST_CALL_SLOT_DECLARATION)
extern "C" __attribute__((visibility("hidden"))) void qv_first_call_unavailable();

namespace {

struct Entry {
    Library library;
    const char* name;
    void** slot;
};

#define QV_FIRST_CALL_ENTRY_RECORD(library, name) {library, #name, &qv_first_call_slot_##name},
const Entry kEntries[] = {QV_FIRST_CALL_LIBRARY_ENTRIES(QV_FIRST_CALL_ENTRY_RECORD)};

// All of a library's entries or none: a library lacking one is treated as missing.
void openLibrary(Library library)
{
    const char* file = kLibraryFiles[library];
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    const char* missing = nullptr;
    if (!handle)
        std::fprintf(stderr, "Quorvel: cannot open %s (%s); its calls fail\n", file, dlerror());
    for (const Entry& entry : kEntries)
        if (handle && !missing && entry.library == library && !dlsym(handle, entry.name))
            missing = entry.name;
    if (missing)
        std::fprintf(stderr, "Quorvel: cannot use %s, which has no %s; its calls fail\n", file, missing);
    const bool opened = handle && !missing;
    for (const Entry& entry : kEntries)
        if (entry.library == library) {
            void* address = opened ? dlsym(handle, entry.name) : reinterpret_cast<void*>(&qv_first_call_unavailable);
            std::atomic_ref<void*>(*entry.slot).store(address, std::memory_order_release);
        }
}

}  // namespace

// The first call into a library, from whichever thread makes it; the others wait for its opening.
extern "C" __attribute__((visibility("hidden"), used)) void* qv_first_call_resolve(void** slot)
{
    static std::once_flag opening[kNumLibraries];
    for (const Entry& entry : kEntries)
        if (entry.slot == slot) {
            std::call_once(opening[entry.library], openLibrary, entry.library);
            return std::atomic_ref<void*>(*slot).load(std::memory_order_acquire);
        }
    return reinterpret_cast<void*>(&qv_first_call_unavailable);
}
