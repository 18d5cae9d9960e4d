/* An empty function aligned to a page and kept through the collection of unused sections: the
 * text takes the largest alignment of its parts, so the functions laid out first begin at the
 * start of a page. Otherwise a few bytes more of strings or unwind tables before the text move
 * every loop of the render to other cache lines, and the same code runs a few percent slower. */
__attribute__((used, retain, aligned(4096))) void qv_text_alignment(void) {}
